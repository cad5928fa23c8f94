/*
 * Paints single bill rows off screen and checks the result in two ways. For texts, a row goes onto
 * a recording paint device, and its joined strings are searched for the expected one. For the
 * prefix icon, a row goes onto an image, and its prefix box is compared pixel by pixel with what
 * the shared icon routine paints by itself. The row contents are filled in by hand instead of
 * being derived from the bill.
 */
#include "bill_fixture.h"
#include "generated/s.h"
#include "support/text_recorder.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/parts/bill/bill_item_paint.h"
#include "ui/parts/category/category_views.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace bill_item_paint_test_impl {

// The texts one row of the given width draws.
QString drawnTexts(const BillRowContent& c, int width) {
    QWidget context;
    TextRecorder device(QSize(width, 80));
    QPainter p(&device);
    bill_item_paint::paintRow(p, QRect(0, 0, width, bill_item_paint::rowHeight(c)), c, {}, {.context = &context});
    // Painting ends before the strings are read, as the painter would otherwise still be active on
    // the device.
    p.end();
    return device.joined();
}

} // namespace bill_item_paint_test_impl

using namespace bill_item_paint_test_impl;

class BillItemPaint : public MoneyDisplayTest {};

// A row with room draws its texts whole: the date before a caption that takes the rest of the
// line, and the not-synchronised mark after a short title.
TEST_F(BillItemPaint, TextsWithRoomAreNotElided) {
    // Both rows keep a pointer to this bill, so it has to outlive them.
    const Bill bill = bill_fixture::bill(Bill::Spend, 100);
    BillRowContent refunded;
    refunded.bill = &bill;
    refunded.withPrefix = false;
    refunded.title.text = QStringLiteral("Expense");
    refunded.date = QStringLiteral("12-10");
    // Matches 130.00 refunded on a spend of 100: 30.00 is left over, shown with a plus and as type
    // 1.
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
        // A reference, so the table must not outlive the two rows above.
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
        // Looks for the whole text within the joined strings; a shortened text loses its end and
        // is not found.
        EXPECT_TRUE(drawn.contains(c.whole)) << c.name << ": " << drawn.toStdString();
    }
}

// The prefix of a row is the bill list's shared icon: the type's picture where a bill has no
// category (transfers, repayments, debts), in the bill's colour; with the icons switched off, a dot.
TEST_F(BillItemPaint, ThePrefixIsTheSharedBillListIcon) {
    QWidget context;
    struct Case {
        const char* name;
        int type;
        std::shared_ptr<const Category> category;
    } cases[] = {
        {"spend with a category", Bill::Spend, bill_fixture::category("Food")},
        {"transfer", Bill::Transfer, nullptr},
        {"card repayment", Bill::Repayment, nullptr},
        {"lent money", Bill::DebtLend, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bill bill = bill_fixture::bill(k.type, 20);
        bill.category = k.category;
        BillRowContent row;
        row.bill = &bill;
        row.showIcon = true;
        row.title.text = QStringLiteral("Row");
        row.money = {QStringLiteral("-20.00"), k.type, std::nullopt};
        const QRect card(0, 0, 400, bill_item_paint::rowHeight(row));
        QImage painted(card.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::white);
        {
            // The inner block ends this painter before the pixels are read below.
            QPainter p(&painted);
            bill_item_paint::paintRow(p, card, row, {}, {.context = &context});
        }
        const QRect box = bill_item_paint::prefixBox(card, row);
        QImage shared = painted.copy(box);
        // The copy gives the right size and format; filling it with the box's corner colour wipes
        // the icon but keeps the row's background. This relies on the icon leaving that corner
        // pixel bare.
        shared.fill(painted.pixel(box.topLeft()));
        {
            QPainter p(&shared);
            ASSERT_TRUE(category_item::paintCategoryIconInBillList(
                p, QRect(QPoint(0, 0), box.size()),
                bill.category ? std::optional<Category>(*bill.category) : std::nullopt, k.type, true, &context));
        }
        EXPECT_TRUE(painted.copy(box) == shared) << "the row's prefix is not the shared bill-list icon";
    }
}
