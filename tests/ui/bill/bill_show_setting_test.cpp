#include "core/api_configs.h"
#include "entry_fixture.h"
#include "logic/state/home_state_provider.h"
#include "standin_server.h"
#include "support/screenshot_forms.h"
#include "support/standin_session.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/bill/setting/bill_show_setting_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/zv_switch_widget.h"

#include <QtTest/QTest>
#include <nlohmann/json.hpp>

using bill_show_setting_logic::Switch;

class BillShowSettingTest : public EntryTest {
protected:
    // Resets both copies of each setting, the stored number and the in-memory provider value. If
    // either were left on, the next test would open the page with a switch already on and its
    // first click would turn it off.
    void TearDown() override {
        for (Switch s : bill_show_setting_logic::kSwitches)
            UserApiConfigs::updateUserSwitch(bill_show_setting_logic::keyOf(s), 0);
        home_providers::billRemarkFirstSwitchProvider().get()->set(false);
        home_providers::billFullCategorySwitchProvider().get()->set(false);
        home_providers::billShowIconSwitchProvider().get()->set(false);
        EntryTest::TearDown();
    }
    BillShowSettingPage* openPage(KitWindow& win) {
        BillShowSettingPage::open(win.root);
        KitWindow::settle();
        return win.window->findChild<BillShowSettingPage*>();
    }
};

TEST_F(BillShowSettingTest, SignedOutAToggleChangesRowsAndTheStoredSettingAndSendsNothing) {
    signOut();
    testsupport::StandinSession session;
    KitWindow win(390, 800);
    BillShowSettingPage* page = openPage(win);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->demoRow()->content().showIcon);
    // The click lands on the row, while the remark-first step below clicks the switch itself, so
    // both ways of flipping are covered.
    QTest::mouseClick(page->row(Switch::ShowIcon), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_TRUE(home_providers::billShowIconSwitchProvider().get()->value());
    EXPECT_TRUE(page->switchOf(Switch::ShowIcon)->value());
    EXPECT_TRUE(page->demoRow()->content().showIcon);
    EXPECT_EQ(UserApiConfigs::getInt("billshowicon"), 1);
    EXPECT_TRUE(page->row(Switch::ShowIcon)->accessibleName().startsWith("Category Icon Opened"));

    // The remark-first switch puts the sample's remark in the title.
    page->switchOf(Switch::RemarkFirst)->click();
    KitWindow::settle();
    EXPECT_EQ(page->demoRow()->content().title.text, QStringLiteral("今天吃豆浆油条"));
    // A request would leave asynchronously, so the count of zero means something only after it has
    // had time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(session.server().arrivedCount("user/updateconfig"), 0);

    // The sample takes no tap.
    QTest::mouseClick(page->demoRow(), Qt::LeftButton);
    KitWindow::settle();
    // The depth counts the settings page alone; a tap that opened a bill would make it 2.
    EXPECT_EQ(win.nav->depth(), 1);

    // Reopened, the page shows what was stored.
    win.nav->pop();
    KitWindow::settle();
    BillShowSettingPage* again = openPage(win);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->switchOf(Switch::ShowIcon)->value());
    EXPECT_FALSE(again->switchOf(Switch::FullCategory)->value());
    EXPECT_TRUE(again->switchOf(Switch::RemarkFirst)->value());
}

TEST_F(BillShowSettingTest, SignedInTwoFlipsSendOneThenZero) {
    testsupport::StandinSession session;
    const std::string uid = session.server().addUser("rows@example.com", "secret");
    const std::string token = session.signInOnThisDevice(uid);
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
    Session::setUserIdForTest(user->id);

    KitWindow win(390, 800);
    BillShowSettingPage* page = openPage(win);
    ASSERT_NE(page, nullptr);
    // Gives the decoded "v" field of the latest update, or a null json while no request has
    // arrived. Null never equals the expected object, so the waits below simply keep polling.
    auto sentValue = [&] {
        const auto r = session.server().lastRequest("user/updateconfig");
        return r && r->field("v") ? nlohmann::json::parse(*r->field("v")) : nlohmann::json();
    };
    QTest::mouseClick(page->row(Switch::FullCategory), Qt::LeftButton);
    EXPECT_TRUE(testenv::waitUntil([&] { return sentValue() == nlohmann::json({{"billfullcategory", 1}}); }));
    // The second flip comes after the first value was seen at the server, so the two cannot merge
    // and the count of 2 below is exact.
    QTest::mouseClick(page->row(Switch::FullCategory), Qt::LeftButton);
    EXPECT_TRUE(testenv::waitUntil([&] { return sentValue() == nlohmann::json({{"billfullcategory", 0}}); }));
    EXPECT_EQ(session.server().arrivedCount("user/updateconfig"), 2);
    EXPECT_EQ(UserApiConfigs::getInt("billfullcategory"), 0);
    EXPECT_FALSE(page->switchOf(Switch::FullCategory)->value());
}

TEST_F(BillShowSettingTest, Screenshots) {
    signOut();
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        // Set before the page opens, so the picture shows the sample with its icon, and cleared
        // again so each form starts from the same state.
        home_providers::billShowIconSwitchProvider().get()->set(true);
        openPage(win);
        QTest::qWait(200);
        KitWindow::settle();
        const QString path = dir + QString("/bill_show_setting_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "") << path.toStdString();
        home_providers::billShowIconSwitchProvider().get()->set(false);
    });
}
