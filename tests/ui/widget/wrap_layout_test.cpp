/*
 * Lays out three equal boxes at several widths and checks that the height announced for a width
 * agrees with the positions then given to the boxes.
 */
#include "ui/widget/wrap_layout.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace wrap_layout_test {

// Three boxes of 100 × 30, 12 apart both ways.
struct Row {
    // Must stay declared before layout, whose initializer takes its address.
    QWidget host;
    ZVWrapLayout* layout = new ZVWrapLayout(12, 12, &host);
    QList<QWidget*> boxes;
    Row() {
        for (int i = 0; i < 3; ++i) {
            auto* b = new QWidget;
            b->setFixedSize(100, 30);
            layout->addWidget(b);
            boxes << b;
        }
    }
};

} // namespace wrap_layout_test
using namespace wrap_layout_test;

TEST(WrapLayout, ItemsMoveToANewRowWhereTheyNoLongerFit) {
    // Three boxes need 3 × 100 + 2 × 12 = 324, so at 323 the third drops to y = 30 + 12 = 42.
    // Right to left, rows fill from the right edge: 250 - 100 = 150, then 150 - 12 - 100 = 38.
    const struct {
        int width;
        Qt::LayoutDirection dir;
        QList<QPoint> at;
        int height;
    } cases[] = {
        {400, Qt::LeftToRight, {{0, 0}, {112, 0}, {224, 0}}, 30},
        {324, Qt::LeftToRight, {{0, 0}, {112, 0}, {224, 0}}, 30}, // exactly three
        {323, Qt::LeftToRight, {{0, 0}, {112, 0}, {0, 42}}, 72},
        {90, Qt::LeftToRight, {{0, 0}, {0, 42}, {0, 84}}, 114}, // one a row, never an empty one
        {250, Qt::RightToLeft, {{150, 0}, {38, 0}, {150, 42}}, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Row r;
        r.host.setLayoutDirection(c.dir);
        EXPECT_EQ(r.layout->heightForWidth(c.width), c.height);
        r.layout->setGeometry(QRect(0, 0, c.width, c.height));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.boxes[i]->geometry().topLeft(), c.at[i]) << i;
    }
    Row r;
    // The hint is everything in one row; the minimum is a single box.
    EXPECT_EQ(r.layout->sizeHint(), QSize(324, 30));
    EXPECT_EQ(r.layout->minimumSize(), QSize(100, 30));
}
