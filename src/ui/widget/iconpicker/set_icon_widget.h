#pragma once

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The icon square of a saving plan: on a rounded background of the colour at 15 % (the hint
// colour at 40 % without one), no icon shows the resource host's phone picture, a picture text
// shows that picture at 24 x 24 tinted in the colour, another text shows itself (an emoji), and
// an empty text a smiling face in a 32 x 32 box.
class SetIconWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> icon;
        std::optional<QColor> color;
        QMargins padding{12, 12, 12, 12};
    };
    explicit SetIconWidget(Options o, QWidget* parent = nullptr);

    void setIcon(const std::optional<QString>& icon);
    void setColor(const std::optional<QColor>& color);
    const std::optional<QString>& icon() const { return _o.icon; }
    const std::optional<QColor>& color() const { return _o.color; }
    // The picture address or text the square shows.
    QString shownIcon() const;
    // Whether it is drawn as a picture (not as text).
    bool showsPicture() const;
    QColor shownBackground() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize contentSize() const;
    QFont textFont() const;
    Options _o;
};
