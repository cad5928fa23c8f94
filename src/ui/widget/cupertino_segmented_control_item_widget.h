#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The label of one segment of a sliding segmented control: 12 px on either side, or 8 px and a
// 12-point text when small. The control gives the colour (it differs on the thumb). Squeezed
// below its size, the label first gives up its side room, then breaks into two lines where it has
// the height (heightForWidth asks for it) or shrinks its text a little, and only then elides.
class CupertinoSegItem : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        bool small = false;
    };
    explicit CupertinoSegItem(Options o, QWidget* parent = nullptr);

    QString text() const { return _o.text; }
    // The label's colour; the theme's body text when none.
    void setColor(std::optional<QColor> c);
    QColor shownColor() const;
    int horizontalPadding() const;
    // What the label shows at its present width: the text (elided as a last resort) and font.
    struct Fit {
        QString text;
        QFont font;
        int padding = 0;
        bool twoLines = false;
    };
    Fit fit() const;
    // One line of the label's text, or two when one does not fit this width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The narrowest width that still shows every word whole: the widest word and the tight side room.
    int narrowWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    Options _o;
    std::optional<QColor> _color;
};
