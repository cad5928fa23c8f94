// The credit-card parts of the account editor: the repayment-day sheet and the limit row.
#include "generated/s.h"
#include "ui/asset/submit/set_credit_sheets.h"
#include "ui/kit_fixture.h"
#include "ui/widget/datepicker/choose_date_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

// The stored text carries both choices: a trailing "d" means segment 1, so "5d" gives mode 1 with
// day 5, while a bare "20" gives mode 0 with day 20. Absent and empty text both start at mode 0
// with day 0, which highlights no day.
TEST(CreditPayDateSheet, OpensOnTheSegmentAndDayOfTheStoredText) {
    struct Case {
        std::optional<QString> text;
        int mode;
        int day;
    };
    const QList<Case> cases = {
        {QStringLiteral("5d"), 1, 5}, {QStringLiteral("20"), 0, 20}, {std::nullopt, 0, 0}, {QString(), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        const SetCreditPayDateSheet::Start start = SetCreditPayDateSheet::startOf(c.text);
        EXPECT_EQ(start.mode, c.mode);
        EXPECT_EQ(start.day, c.day);
        SetCreditPayDateSheet sheet(c.text, {});
        EXPECT_EQ(sheet.mode(), c.mode);
        EXPECT_EQ(sheet.segments()->selected(), c.mode);
        EXPECT_EQ(sheet.highlighted(), c.day);
    }
}

TEST(CreditPayDateSheet, ADayTappedInEitherModeClosesTheSheetWithItsText) {
    KitWindow w(390, 800);
    QStringList chosen;
    for (int mode : {0, 1}) {
        auto* sheet = new SetCreditPayDateSheet(QStringLiteral("12"), [&](const QString& t) { chosen << t; });
        openSheet(w.root, [sheet] { return sheet; });
        KitWindow::settle();
        // Closing may delete the sheet, so the wait below goes through a QPointer and tests it for
        // null before asking whether it is visible.
        QPointer<SetCreditPayDateSheet> alive(sheet);
        // Each sheet starts from "12", which opens on segment 0, so only the second pass has to
        // switch. Right followed by Space reaches and picks segment 1 by keyboard alone.
        if (mode == 1) {
            sheet->segments()->setFocus();
            QTest::keyClick(sheet->segments(), Qt::Key_Right);
            QTest::keyClick(sheet->segments(), Qt::Key_Space);
        }
        EXPECT_EQ(sheet->mode(), mode);
        EXPECT_EQ(sheet->highlighted(), 12) << "a segment leaves the day as it was";
        ASSERT_TRUE(sheet->grid()->dayButton(31));
        EXPECT_FALSE(sheet->grid()->dayButton(32)) << "both modes offer 1 to 31";
        sheet->grid()->dayButton(31)->setFocus();
        QTest::keyClick(sheet->grid()->dayButton(31), Qt::Key_Space);
        EXPECT_TRUE(testenv::waitUntil([&] { return !alive || !alive->isVisible(); }));
    }
    // One entry for each pass: the same day 31 comes back as "31" from mode 0 and as "31d" from
    // mode 1.
    EXPECT_EQ(chosen, (QStringList{"31", "31d"}));
}

TEST(CreditLimitRow, ShowsTheOwnLimitTheSharedCardOrNotSet) {
    const S& s = S::of();
    Asset holder;
    holder.name = QStringLiteral("Holder");
    holder.type = Asset::Credit;
    holder.creditInfo = CreditInfo();
    holder.creditInfo->limit = 5000;
    // The copy must keep its own credit part: clearing its limit may not touch the holder, whose
    // 5000 the "shared" case still expects.
    Asset noLimit = holder;
    noLimit.name = QStringLiteral("No limit");
    noLimit.creditInfo->limit.reset();
    struct Case {
        const char* name;
        std::optional<double> limit;
        std::optional<Asset> shared;
        QStringList texts;
    };
    // Zero counts as a limit and is shown as money, while a negative or missing one reads as not
    // set. A shared card adds its name as a first text, and its own missing limit is shown as 0
    // instead of not set.
    const QList<Case> cases = {
        {"zero", 0.0, std::nullopt, {date_utils::formatMoney(0)}},
        {"own", 1234.5, std::nullopt, {date_utils::formatMoney(1234.5)}},
        {"negative", -1.0, std::nullopt, {s.common_not_set()}},
        {"missing", std::nullopt, std::nullopt, {s.common_not_set()}},
        {"shared", std::nullopt, holder, {"Holder", s.account_credit_limit() + ": " + date_utils::formatMoney(5000)}},
        {"shared without a limit",
         std::nullopt,
         noLimit,
         {"No limit", s.account_credit_limit() + ": " + date_utils::formatMoney(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetCreditLimitWidget(c.limit, c.shared).texts(), c.texts);
    }
}
