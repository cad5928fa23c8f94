#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// One glyph of the icon set at a fixed logical size, drawn at the screen's device pixel ratio.
// Its colour is given, or follows a colour role of the theme (hint by default).
class IconView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString glyph; // a Material Icons name ("close", "chevron_right")
        int size = 24; // logical pixels
        std::optional<QColor> color;
        QString role = QStringLiteral("hint");
    };
    explicit IconView(Options o, QWidget* parent = nullptr);

    void setColor(std::optional<QColor> c);
    QString glyph() const { return _o.glyph; }
    QColor shownColor() const;
    QSize sizeHint() const override { return {_o.size, _o.size}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};
