/*
 * Runs four widgets from a table of factories through one keyboard routine: put the widget in a
 * window, focus it, press three keys and count its tap callbacks.
 */
#include "bean/asset.h"
#include "bean/saving_plan.h"
#include "ui/kit_fixture.h"
#include "ui/parts/asset/asset_grid_widget.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <functional>

namespace card_keys_test_impl {

// Holds a factory and not a finished widget, because the callback must count into a variable of
// the current loop round.
struct Card {
    const char* what;
    std::function<QWidget*(std::function<void()> onTap)> make;
};

} // namespace card_keys_test_impl

using namespace card_keys_test_impl;

// Plan and account cards of widget rows are reached by Tab and open by Enter and by Space, once a key.
TEST(CardKeys, PlanAndAccountCardsOpenByEnterAndBySpace) {
    SavingPlan saving;
    saving.name = QStringLiteral("Trip");
    Asset account;
    account.name = QStringLiteral("Cash");
    const Card cards[] = {
        {"saving plan list", [&](auto tap) { return new SavingPlanItemWidget(saving, tap, false); }},
        {"saving plan grid", [&](auto tap) { return new SavingPlanItemWidget(saving, tap, true); }},
        {"account row", [&](auto tap) { return new AssetRowWidget(account, {.onTap = tap}); }},
        {"account grid", [&](auto tap) { return new AssetGridItemWidget(account, tap); }},
    };
    for (const Card& c : cards) {
        KitWindow w(1200, 700);
        // Keyboard focus goes to widgets of the active window, so this has to come before
        // setFocus().
        QApplication::setActiveWindow(w.window.get());
        int opened = 0;
        QWidget* card = c.make([&] { ++opened; });
        // The window's root now owns the card and deletes it with the window. Changing the parent
        // also hides a widget, hence the show() below.
        card->setParent(w.root);
        card->resize(card->sizeHint().expandedTo(QSize(300, 80)));
        card->show();
        KitWindow::settle();
        ASSERT_TRUE(card->focusPolicy() & Qt::TabFocus) << c.what;
        EXPECT_FALSE(card->accessibleName().isEmpty()) << c.what;
        card->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w.window->focusWidget(), card) << c.what;
        QTest::keyClick(card, Qt::Key_Return);
        EXPECT_EQ(opened, 1) << c.what << " by Enter";
        QTest::keyClick(card, Qt::Key_Space);
        EXPECT_EQ(opened, 2) << c.what << " by Space";
        // Qt has separate codes for the main Return key and the keypad's Enter, so both are
        // pressed.
        QTest::keyClick(card, Qt::Key_Enter);
        EXPECT_EQ(opened, 3) << c.what << " by the keypad's Enter";
    }
}
