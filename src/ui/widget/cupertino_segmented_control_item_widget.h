#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The label of one segment of a sliding segmented control: 12 px on either side, or 8 px and a
// 12-point text when small. The control gives the colour (it differs on the thumb).
class CupertinoSegItem : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        bool small = false;
    };
    explicit CupertinoSegItem(Options o, QWidget* parent = nullptr);

    QString text() const { return _o.text; }
    bool isSmall() const { return _o.small; }
    // The label's colour; the theme's body text when none.
    void setColor(std::optional<QColor> c);
    QColor shownColor() const;
    int horizontalPadding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    Options _o;
    std::optional<QColor> _color;
};
