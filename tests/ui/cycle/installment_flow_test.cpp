#include "cycle_fixture.h"

#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_pages.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/kit_fixture.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/zv_process_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace installment_flow_test {

template <class T>
T* onScreen(KitWindow& w) {
    return w.window->findChild<T*>();
}

void press(QWidget* w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
    KitWindow::settle();
}

} // namespace installment_flow_test

using namespace installment_flow_test;

// The whole way from the list to a stored plan whose bills are stored here, the page controls
// pressed from the keyboard (the pickers' choices handed to the steps as their sheets would).
TEST_F(CycleTest, AddingAPlanFromTheListStoresItAndItsBills) {
    Asset card(uid);
    card.id = 72;
    card.name = QStringLiteral("Card");
    card.icon = QStringLiteral("asset_card.png");
    card.type = Asset::Credit;
    AssetDao().insertOrReplace(card);

    KitWindow w(1200, 700);
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    ASSERT_TRUE(testenv::waitUntil([&] { return tab->installmentPage()->presenter() != nullptr; }));
    press(tab->installmentPage()->addButton());
    ASSERT_TRUE(testenv::waitUntil([&] { return onScreen<InstallmentSubmitPage>(w) != nullptr; }));
    InstallmentSubmitPage* wizard = onScreen<InstallmentSubmitPage>(w);

    auto* step0 = qobject_cast<InstallmentSubmitPage0*>(wizard->currentStep());
    ASSERT_TRUE(step0);
    QTest::keyClicks(step0->nameField(), QStringLiteral("Laptop"));
    press(step0->nextButton()); // no card yet: refused
    EXPECT_EQ(wizard->currentPage(), 0);
    step0->setCard(card);
    EXPECT_EQ(QApplication::focusWidget(), step0->nextButton());
    QTest::keyClick(step0->nextButton(), Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(wizard->currentPage(), 1);

    auto* step1 = qobject_cast<InstallmentSubmitPage1*>(wizard->currentStep());
    ASSERT_TRUE(step1);
    EXPECT_EQ(step1->remarkField()->text(), QStringLiteral("Laptop"));
    Category c(cateName, 0);
    c.id = cateId;
    step1->setCategory(c);
    QTest::keyClick(step1->nextButton(), Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(wizard->currentPage(), 2);

    auto* step2 = qobject_cast<InstallmentSubmitPage2*>(wizard->currentStep());
    ASSERT_TRUE(step2);
    EXPECT_FALSE(step2->saveButton()->isVisibleTo(step2));
    step2->setStart(QDateTime(QDate::currentDate().addMonths(-1), QTime(10, 0)));
    QTest::keyClicks(step2->principalField(), QStringLiteral("1200"));
    QTest::keyClicks(step2->periodsField(), QStringLiteral("12"));
    press(step2->previewButton());
    ASSERT_TRUE(testenv::waitUntil([&] { return step2->saveButton()->isVisibleTo(step2); }));
    KitWindow::settle();
    w.nav->pop(); // the plan sheet
    KitWindow::settle();
    ASSERT_TRUE(run(wizard->presenter().doSave()));
    ASSERT_TRUE(testenv::waitUntil([&] { return onScreen<InstallmentSubmitPage>(w) == nullptr; }));

    ASSERT_TRUE(testenv::waitUntil([&] { return tab->installmentPage()->cards().size() == 1; }));
    const auto stored = InstallmentDao().listOfUser(uid, QStringLiteral("id"), true);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(BillDao().listByPackId(uid, *stored.first().packid).size(), 2);
}
