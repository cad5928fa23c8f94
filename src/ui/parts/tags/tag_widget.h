#pragma once

#include "bean/tag.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtWidgets/QWidget>
#include <functional>

class QPainter;
class QRect;

// How tags are drawn: as a widget (forms, cards, the chooser) and as paint routines for the
// painted rows of bill lists. Size 1 small, 2 medium; style 2 tinted, 3 filled, 4 outlined.
namespace tag_paint {

struct Look {
    int padH, padV, radius;
    double fontSize;
};
Look lookOf(int size);
QFont fontOf(int size);
QSize chipSize(const Tag& tag, int size);
void paintChip(QPainter& p, const QRectF& rect, const Tag& tag, int size, int style);
// The one-line row of small tinted chips of bill rows, 2 px apart; chips shrink (with an
// ellipsis) when the row is narrower than its content. Returns the width used.
int paintTinyRow(QPainter& p, const QRect& rect, const QList<Tag>& tags);
int tinyRowWidth(const QList<Tag>& tags);

} // namespace tag_paint

// One tag chip. With onTap it takes focus and answers clicks, Enter and Space; its ring is dotted.
class TagWidget : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        Tag tag;
        std::function<void()> onTap;
        int size = 2;
        int style = 2;
        QMargins margin;
    };
    explicit TagWidget(Options o, QWidget* parent = nullptr);
    const Tag& tag() const { return _o.tag; }
    int style() const { return _o.style; }
    void setStyle(int style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};

// The one-line tag row of bill rows: nothing (zero size) without tags.
class TagsLayoutTiny : public QWidget {
    Q_OBJECT
public:
    explicit TagsLayoutTiny(QList<Tag> tags, QWidget* parent = nullptr);
    void setTags(QList<Tag> tags);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<Tag> _tags;
};
