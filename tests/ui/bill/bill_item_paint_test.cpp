#include "bill_fixture.h"
#include "generated/s.h"
#include "support/text_recorder.h"
#include "ui/bill/bill_item_logic.h"
#include "ui/bill/bill_item_paint.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace bill_item_paint_test_impl {

// The texts one row of the given width draws.
QString drawnTexts(const BillRowContent& c, int width) {
    QWidget context;
    TextRecorder device(QSize(width, 80));
    QPainter p(&device);
    bill_item_paint::paintRow(p, QRect(0, 0, width, bill_item_paint::rowHeight(c)), c, {}, {.context = &context});
    p.end();
    return device.joined();
}

} // namespace bill_item_paint_test_impl

using namespace bill_item_paint_test_impl;

class BillItemPaint : public MoneyDisplayTest {};

// A row with room draws its texts whole: the date before a caption that takes the rest of the
// line, and the not-synchronised mark after a short title.
TEST_F(BillItemPaint, TextsWithRoomAreNotElided) {
    const Bill bill = bill_fixture::bill(Bill::Spend, 100);
    BillRowContent refunded;
    refunded.bill = &bill;
    refunded.withPrefix = false;
    refunded.title.text = QStringLiteral("Expense");
    refunded.date = QStringLiteral("12-10");
    refunded.money = {QStringLiteral("+30.00"), 1, QStringLiteral("(Refunded 130.00)")};
    refunded.arrangement = BillRowArrangement::SecondLineCaption;
    refunded.captionFills = true;

    BillRowContent unsynced;
    unsynced.bill = &bill;
    unsynced.withPrefix = false;
    unsynced.title.text = QStringLiteral("Lunch");
    unsynced.notSynced = true;
    unsynced.money = {QStringLiteral("-32.50"), 0, std::nullopt};

    struct Case {
        const char* name;
        const BillRowContent& row;
        int width;
        QString whole;
    };
    const Case cases[] = {
        {"date before a filling caption, phone", refunded, 340, QStringLiteral("12-10")},
        {"date before a filling caption, desktop", refunded, 900, QStringLiteral("12-10")},
        {"caption", refunded, 340, QStringLiteral("(Refunded 130.00)")},
        {"mark after a short title", unsynced, 260, S::of().bill_item_not_sync()},
        {"short title", unsynced, 260, QStringLiteral("Lunch")},
    };
    for (const Case& c : cases) {
        const QString drawn = drawnTexts(c.row, c.width);
        EXPECT_TRUE(drawn.contains(c.whole)) << c.name << ": " << drawn.toStdString();
    }
}
