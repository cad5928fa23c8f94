/*
 * Renders bill lists, detail sheets and special rows for each theme and window size, saves a
 * picture of each and fails on layout problems. The pictures are not compared with stored ones;
 * what can fail is the layout check made while saving. Sample bills come from two builders with
 * fixed ids, amounts and texts, and the detail test stores refunds that match the links in one of
 * them. Each picture gets a window of its own, which is settled before it is shot.
 */
#include "bean/billlist/bill_list_model.h"
#include "bean/import_pack.h"
#include "bill_fixture.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "logic/state/home_state_provider.h"
#include "support/screenshot_forms.h"
#include "support/test_services.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

using namespace bill_fixture;

namespace bill_screenshot_test_impl {

// A spend that fills as many parts of the sheet as it can: fee, refunds, parent category, remark,
// account, tags and images. The refund ids 901 and 902 with 20 and 8.5 must agree with the records
// the detail test stores.
Bill shownSpend() {
    Bill b = withRefunds(withFee(bill(0, 128, 900), 2), {{901, 20}, {902, 8.5}});
    b.userid = "u1";
    b.category = subCategory("Dinner", 31);
    b.editSide().parentCategory = category("Food", 30);
    b.remark = QStringLiteral("Team dinner after the release, paid by card");
    b.descinfo = QStringLiteral("Visa card");
    b.createtime = b.time + 120;
    b.setTagList(tags({"work", "team"}));
    QStringList images;
    // Six images are one more than the sheet shows without its fade at the edge.
    for (int i = 0; i < 6; ++i)
        images << QStringLiteral("dinner%1").arg(i);
    b.images = images;
    return b;
}

// Spreads features over the rows by remainders of the index, so they turn up in varying
// combinations: fees at 1, 5, 9 and 13, income at 2, 7 and 12, images at 0, 6 and 12. The full
// spend is added last as a fifteenth row.
QList<Bill> listBills() {
    QList<Bill> out;
    const char* names[] = {"Lunch", "Taxi", "Salary", "Groceries", "Coffee", "Rent", "Cinema", "Books"};
    for (int i = 0; i < 14; ++i) {
        Bill b = bill(i % 5 == 2 ? 1 : 0, 3.5 + i * 7.25, 600 + i);
        b.userid = "u1";
        // Each bill lies seven hours before the previous one, so the list runs from new to old and
        // spans several days.
        b.time = 1765000000 - qint64(i) * 7 * 3600;
        b.category = subCategory(names[i % 8], 40 + i % 8, b.type);
        b.editSide().parentCategory = category("Daily", 39);
        if (i % 3 != 1) b.remark = QStringLiteral("note %1 for the week").arg(i);
        if (i % 4 == 1) b = withFee(b, 1.5);
        if (i % 4 == 3) b.descinfo = QStringLiteral("Cash");
        if (i % 5 == 0) b.setTagList(tags({"trip"}));
        if (i % 6 == 0) b.images = QStringList{QStringLiteral("pic%1").arg(i)};
        if (i == 4) b.status = Bill::Changed;
        if (i == 5) b.setFlag(BillExtra::NotBudget);
        out << b;
    }
    out << shownSpend();
    return out;
}

// Saves under name, theme and size, so pictures of different forms do not overwrite each other.
// The check returns its findings, and an empty description means there were none; a failure does
// not stop the remaining forms.
void shoot(QWidget* window, const QString& name, const char* theme, const screenshots::Size& s) {
    QTest::qWait(30);
    const QString path = screenshots::dir() + QStringLiteral("/%1_%2_%3x%4.png").arg(name, theme).arg(s.w).arg(s.h);
    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(window, path)), "") << path.toStdString();
}

} // namespace bill_screenshot_test_impl

using namespace bill_screenshot_test_impl;

// The switches set in a test go with its list (nobody watches them afterwards).
class BillScreenshots : public SignedInBillTest {};

TEST_F(BillScreenshots, ListInThreeSwitchStates) {
    struct State {
        const char* name;
        bool remarkFirst, fullCategory, showIcon;
    };
    const State states[] = {{"bill_list_plain", false, false, false},
                            {"bill_list_remark_full", true, true, false},
                            {"bill_list_icons", false, false, true}};
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const State& st : states) {
            KitWindow win(s.w, s.h);
            auto* l = new QVBoxLayout(win.root);
            l->setContentsMargins(0, 0, 0, 0);
            // The window's root is the parent, so the model goes away with the window of this
            // state.
            auto* model = new BillListModel(nullptr, win.root);
            model->refresh(listBills());
            auto* delegate = new BillItemDelegate(win.root); // watches the switches from here on
            // These are set after the delegate exists, because a value that nobody watches is not
            // kept. Each state sets the three switches, so none depends on the state before it.
            home_providers::billRemarkFirstSwitchProvider().get()->set(st.remarkFirst);
            home_providers::billFullCategorySwitchProvider().get()->set(st.fullCategory);
            home_providers::billShowIconSwitchProvider().get()->set(st.showIcon);
            l->addWidget(new RefreshListView({.model = model, .delegate = delegate}));
            KitWindow::settle();
            shoot(win.window.get(), st.name, theme, s);
        }
    });
}

TEST_F(BillScreenshots, DetailSheetsOfASpendWithRefundsAndOfAReimbursementRecord) {
    Bill spend = shownSpend();
    QList<Bill> refunds;
    for (int i = 0; i < 2; ++i) {
        // Gives 20 under id 901 and 8.5 under 902, as linked in the spend.
        Bill r = bill(Bill::Refund, i ? 8.5 : 20, 901 + i);
        r.userid = "u1";
        r.category = spend.category;
        r.remark = i ? QStringLiteral("Drinks returned") : QStringLiteral("Discount afterwards");
        r.ensureExtra().refundsid = spend.id;
        refunds << r;
    }
    // Bill and record point at each other: 950 lists 951 with the full 300, and the record names
    // 950 as its source.
    Bill source = withReimbursements(bill(5, 300, 950), {{951, 300}});
    source.userid = "u1";
    source.category = category("Hotel", 50);
    source.remark = QStringLiteral("Conference hotel");
    Bill record = bill(Bill::BaoxiaoRecord, 300, 951);
    record.userid = "u1";
    record.category = source.category;
    record.descinfo = QStringLiteral("Bank account");
    record.ensureExtra().bxsid = 950;
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        DBProvider::db().close();
        // Stored again for each form, since the sheets look up their linked bills in the database.
        BillDao().saveAll(refunds + QList<Bill>{spend, source, record});
        for (const auto& [name, b] :
             {std::pair{"bill_preview_spend", spend}, std::pair{"bill_preview_record", record}}) {
            KitWindow win(s.w, s.h);
            showBillPreviewSheet(win.root, b);
            KitWindow::settle();
            shoot(win.window.get(), name, theme, s);
        }
    });
}

TEST_F(BillScreenshots, ImportAndInstallmentRows) {
    ImportBill imported;
    imported.id = 1;
    imported.type = 0;
    imported.money = 42;
    imported.time = 1765000000;
    imported.category = category("Food");
    imported.catename = QStringLiteral("Lunch");
    imported.remark = QStringLiteral("from the bank file");
    imported.setFlag(BillExtra::NotCount);
    // Starts as a copy, so it shares the amount, the time and the flag, and differs by its tags
    // and account text.
    ImportBill tagged = imported;
    tagged.id = 2;
    tagged.setTagList(tags({"imported", "march"}));
    tagged.descinfo = QStringLiteral("Card");
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        auto* l = new QVBoxLayout(win.root);
        l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        // Rows touch each other, so the gap added further down is what separates the two groups.
        l->setSpacing(0);
        l->addWidget(bill_item::buildImportBillItemRow(win.root, imported, false, true));
        l->addWidget(bill_item::buildImportBillItemRow(win.root, tagged, true, true));
        l->addSpacing(metrics::space::l);
        for (int i = 0; i < 3; ++i) {
            Bill plan = bill(0, 100, 10 + i);
            plan.category = category("Phone");
            // Thirty days apart; the largest sum, 1770184000 for the third row, still fits a
            // 32-bit int.
            plan.time = 1765000000 + i * 30 * 86400;
            if (i == 1) plan.descinfo = QStringLiteral("Card");
            l->addWidget(bill_item::buildInstallmentPlanBillItemRow(win.root, plan, i, i > 0));
        }
        // Takes up the height left over, so the rows are not stretched to fill the window.
        l->addStretch(1);
        KitWindow::settle();
        shoot(win.window.get(), "bill_special_rows", theme, s);
    });
}
