#include "support/text_recorder.h"
#include "ui/theme/text_format.h"
#include "ui/widget/category/category_item.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

// A name a grid cell is too narrow for at the name's own size is drawn whole in a smaller size; one
// too long even at the smallest size is cut with an ellipsis, and the cut is told.
TEST(CategoryCellName, ANarrowCellDrawsItsNameSmallerBeforeCuttingIt) {
    struct Case {
        QString name;
        int width;
        bool whole;
    };
    // 76 px: a cell of the desktop entry's eight-column category grid.
    const QList<Case> cases = {
        {"Food", 56, true},
        {"Reimb.-Shopping", 76, true},
        {"Add Subcategory", 76, true},
        {"Reimbursement-Shopping for the family", 76, false},
    };
    for (const Case& c : cases) {
        TextRecorder device(QSize(400, 100));
        QStringList cuts;
        setCutTextWatcher([&cuts](QPaintDevice*, const QRect&, const QString& text) { cuts << text; });
        {
            QPainter p(&device);
            category_item::paintCellName(p, QRectF(0, 0, c.width, 20), c.name, Qt::black);
        }
        setCutTextWatcher({});
        const QString drawn = device.joined();
        if (c.whole) {
            EXPECT_EQ(drawn, c.name) << c.width;
            EXPECT_TRUE(cuts.isEmpty()) << c.name.toStdString();
        } else {
            EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
            EXPECT_EQ(cuts, QStringList{c.name});
        }
    }
}
