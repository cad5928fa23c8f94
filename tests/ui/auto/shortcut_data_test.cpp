/*
 * Checks the JSON that ShortcutsHandler pushes to the host through NativeMethodChannel, and the
 * settings presenter that changes its options. The fixture seeds real tables through the DAOs; a
 * test then stores options in KV, triggers a push, and reads the last JSON and the push count back
 * from the channel. In a push, an array means the list was part of it, even when empty, and null
 * means it was not. The channel is a process-wide instance, so it is reset on both sides of a
 * test, and for the signed-in user updateAllConfig sends nothing until markAdded has run.
 */
#include "ui/bill/entry_fixture.h"

#include "bean/book.h"
#include "bean/tag.h"
#include "core/api_configs.h"
#include "core/native/native_method_channel.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"
#include "ui/auto/shortcuts/shortcuts_settings_presenter.h"
#include "utils/kv.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace shortcut_data_test_impl {

using Json = nlohmann::ordered_json;

} // namespace shortcut_data_test_impl

using namespace shortcut_data_test_impl;

// u1 with two visible books (one hidden), categories with three sub-categories, accounts and
// tags, the host's memory fresh.
class ShortcutDataTest : public EntryTest {
protected:
    // The base set-up runs first because the rows below are written for its user u1. Resetting the
    // channel lets every test count pushes from zero.
    void SetUp() override {
        EntryTest::SetUp();
        NativeMethodChannel::instance().resetForTest();
        // Book 300 is hidden but still gets category 9 below, so a push that ignored visibility
        // would show an extra id.
        for (auto [id, visible] : {std::pair{100, 1}, {200, 1}, {300, 0}}) {
            Book b(id, "u1");
            b.name = QStringLiteral("Book %1").arg(id);
            b.visible = visible;
            b.sort = id;
            BookDao().insertOrReplace(b);
        }
        putCategory(1, 100, "Food", 1, -1);
        putCategory(2, 100, "Travel", 1, -1);
        // All three hang under category 1, which gives it a subCount of 3 while category 2 keeps
        // 0.
        for (qint64 sub : {11, 12, 13})
            putCategory(sub, 100, QStringLiteral("Food %1").arg(sub), 2, 1);
        putCategory(5, 200, "Salary", 1, -1, 1);
        putCategory(9, 300, "Hidden", 1, -1);
        Tag plain;
        plain.id = "t1";
        plain.name = "Trip";
        plain.userid = "u1";
        TagDao().insertOrReplace(plain);
        // Differs from the plain tag in id, name and group alone, so its absence from a push can
        // only come from the group.
        Tag grouped = plain;
        grouped.id = "t2";
        grouped.name = "Grouped";
        grouped.groupid = "g1";
        TagDao().insertOrReplace(grouped);
    }
    void TearDown() override {
        NativeMethodChannel::instance().resetForTest();
        EntryTest::TearDown();
    }
    // The sort value follows the id, so the id lists the tests expect are also in sort order. A
    // second call with the same id replaces the row.
    static void putCategory(qint64 id, qint64 book, const QString& name, int level, qint64 parent, int type = 0) {
        Category c(name, type);
        c.id = id;
        c.bookId = book;
        c.level = level;
        c.parentId = parent;
        c.userid = "u1";
        c.sort = int(id);
        CategoryDao().insertOrReplace(c);
    }
    // Ask again after each push instead of keeping the earlier result, since it stands for the
    // latest push.
    static const Json& sent() { return NativeMethodChannel::instance().lastShortcutData(); }
    static int sentCount() { return NativeMethodChannel::instance().shortcutDataCount(); }
    // Without this key updateAllConfig returns false and leaves the push count alone.
    static void markAdded() { KV::saveUserInt(ShortcutsHandler::kAddedKey, 1'700'000'000); }
};

// An option at zero is left out of the JSON instead of being written as 0, and a fresh config has
// notifications and bill images on.
TEST_F(ShortcutDataTest, OptionsWriteOnlyTheKeysAtOne) {
    CustomConfig c;
    c.userId = "u1";
    // ordered_json compares objects in insertion order, so these expectations fix the order of the
    // keys as well as their values.
    EXPECT_EQ(c.toJson(), (Json{{"userId", "u1"}, {"enableNotify", 1}, {"enableBillImage", 1}}));
    // The two zeros switch off the options that are on by default, so enableNotify and
    // enableBillImage disappear from the result.
    c = {"u1", 1, 1, 0, 0, 1};
    EXPECT_EQ(c.toJson(), (Json{{"userId", "u1"}, {"billFlagCount", 1}, {"billFlagBudget", 1}, {"gotoAddPage", 1}}));
    // The bill image key is not stored here, so loading has to fall back to 1 for it.
    KV::saveUserInt(CustomConfig::kNotifyKey, 0);
    KV::saveUserInt(CustomConfig::kGotoAddKey, 1);
    const CustomConfig loaded = ShortcutsHandler::loadCustomConfigs();
    EXPECT_EQ(loaded.enableNotify, 0);
    EXPECT_EQ(loaded.gotoAddPage, 1);
    EXPECT_EQ(loaded.enableBillImage, 1);
}

TEST_F(ShortcutDataTest, NothingGoesBeforeTheShortcutWasAddedThenEverything) {
    EXPECT_FALSE(QCoro::waitFor(ShortcutsHandler::updateAllConfig()));
    EXPECT_EQ(sentCount(), 0);
    markAdded();
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::updateAllConfig()));
    const Json& d = sent();
    EXPECT_EQ(d["userId"], "u1");
    EXPECT_EQ(d["customConfig"], (Json{{"userId", "u1"}, {"enableNotify", 1}, {"enableBillImage", 1}}));
    // Category 9 must be missing because its book is hidden, and 5 comes last because book 200
    // sorts after book 100.
    QList<qint64> ids;
    for (const Json& c : d["category"])
        ids << c["id"].get<qint64>();
    // Visible books in order; a book's first levels before its sub-categories.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 11, 12, 13, 5}));
    // The indexes follow the id list above: 0 is category 1, 1 is category 2, 2 is sub-category 11
    // and 5 is category 5, the one stored with type 1.
    EXPECT_EQ(d["category"][0]["subCount"], 3);
    EXPECT_EQ(d["category"][1]["subCount"], 0);
    EXPECT_EQ(d["category"][2]["parentId"], 1);
    EXPECT_EQ(d["category"][2]["level"], 2);
    EXPECT_EQ(d["category"][5]["type"], 1);
    ASSERT_EQ(d["tags"].size(), 1u) << "grouped tags never";
    EXPECT_EQ(d["tags"][0], (Json{{"userId", "u1"}, {"name", "Trip"}, {"id", "t1"}, {"sort", 0}}));
    // The accounts come from the base fixture, as none are added here. On a single account, size
    // counts its JSON keys.
    EXPECT_EQ(d["asset"].size(), 3u);
    EXPECT_EQ(d["asset"][0].size(), 6u);

    // Accounts off: an empty list, the rest filled.
    KV::saveUserBool(UserApiConfigs::_getRealKey("asseton2"), false);
    // The switch was written straight to its storage key, so the cached value has to go before the
    // next push reads it.
    UserApiConfigs::resetCaches();
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::updateAllConfig()));
    // An empty array tells the host there are no accounts to show; null would mean the push did
    // not cover accounts.
    EXPECT_EQ(sent()["asset"], Json::array());
    EXPECT_FALSE(sent()["category"].is_null());
    EXPECT_FALSE(sent()["tags"].is_null());
}

TEST_F(ShortcutDataTest, PartialPushesLeaveTheOtherListsNull) {
    markAdded();
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::onBookSwitched()));
    EXPECT_EQ(sent(), (Json{{"userId", "u1"},
                            {"bookId", BookManager::instance().getCurrentBookId()},
                            {"category", nullptr},
                            {"asset", nullptr},
                            {"tags", nullptr},
                            {"customConfig", nullptr}}));
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::onAssetChanged()));
    EXPECT_TRUE(sent()["category"].is_null());
    EXPECT_TRUE(sent()["asset"].is_array());
    // A changed book resends its categories, whereas switching books above sent little more than
    // the new book id.
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::onBookChanged()));
    EXPECT_TRUE(sent()["category"].is_array());
    EXPECT_TRUE(sent()["asset"].is_null());

    // Signed out: options from the bare keys, no lists; a book switch sends nothing.
    signOut();
    // Must follow the sign-out, or the value would be stored for u1. At 0 the option loses its
    // key, which leaves enableNotify as the one option in the expected customConfig.
    KV::saveUserInt(CustomConfig::kBillImageKey, 0);
    ASSERT_TRUE(QCoro::waitFor(ShortcutsHandler::updateAllConfig()));
    EXPECT_EQ(sent(), (Json{{"userId", ""},
                            {"bookId", BookManager::instance().getCurrentBookId()},
                            {"category", nullptr},
                            {"asset", nullptr},
                            {"tags", nullptr},
                            {"customConfig", {{"userId", ""}, {"enableNotify", 1}}}}));
    // Earlier pushes already raised the count, so the check is that it stays where it was.
    const int before = sentCount();
    EXPECT_FALSE(QCoro::waitFor(ShortcutsHandler::onBookSwitched()));
    EXPECT_EQ(sentCount(), before);
}

TEST_F(ShortcutDataTest, TheDebugDataHoldsTheCurrentBooksTreeAndTheAccounts) {
    // The categories below go under book -1, which has to be the current book for the debug text
    // to contain them.
    BookManager::instance().resetForTest();
    putCategory(21, -1, "Daily", 1, -1);
    putCategory(22, -1, "Daily sub", 2, 21);
    // Parsing throws on malformed text, so this line also proves that the debug text is valid
    // JSON.
    const Json d = Json::parse(ShortcutsHandler::debugInfoText().toStdString());
    ASSERT_TRUE(d["category"].is_array());
    bool sawTree = false;
    for (const Json& c : d["category"])
        if (c["id"] == 21) {
            // The contains check must come first: indexing a const JSON object with a missing key
            // is undefined. Sub-category 22 is expected nested inside 21, unlike the flat list of
            // a push.
            sawTree = c.contains("subList") && c["subList"][0]["id"] == 22;
            EXPECT_EQ(c.size(), 5u);
        }
    EXPECT_TRUE(sawTree);
    ASSERT_EQ(d["asset"].size(), 3u);
    // The debug text carries two keys for an account, where a push carries six.
    EXPECT_EQ(d["asset"][0].size(), 2u);
}

// The settings page's rules, without widgets.
class ShortcutsSettingsTest : public ShortcutDataTest {
protected:
    // Both callbacks capture the fixture, so the presenter must not outlive the test body.
    ShortcutsSettingsPresenter make() {
        return ShortcutsSettingsPresenter({.redraw = [this] { ++redraws; }, .copyDebug = [this] { ++copies; }});
    }
    int redraws = 0;
    int copies = 0;
};

// The gap is measured from the last stored tap: 1000 to 1150 is 150 ms and copies, 5000 to 5250 is
// 250 ms and does not, and 5400 copies because it is 150 ms after 5250.
TEST_F(ShortcutsSettingsTest, TwoBarTapsWithin200MsCopy) {
    ShortcutsSettingsPresenter p = make();
    p.copyDebugData(1000);
    p.copyDebugData(1150);
    EXPECT_EQ(copies, 1);
    p.copyDebugData(5000);
    p.copyDebugData(5250);
    EXPECT_EQ(copies, 1) << "250 ms apart only stores the second tap";
    p.copyDebugData(5400);
    EXPECT_EQ(copies, 2);
}

TEST_F(ShortcutsSettingsTest, TheSameModeStoresAndSendsNothingOptionsSendAtOnce) {
    ShortcutsSettingsPresenter p = make();
    // Going to the add page is off by default, so choosing off again must not even create the key.
    p.updateCustomConfigGotoAddPage(false);
    EXPECT_FALSE(KV::containsUserKey(CustomConfig::kGotoAddKey));
    EXPECT_EQ(sentCount(), 0);
    p.updateCustomConfigGotoAddPage(true);
    EXPECT_EQ(KV::getUserInt(CustomConfig::kGotoAddKey), 1);
    // The setter returns before the push has arrived, so the count is polled instead of read once.
    ASSERT_TRUE(testenv::waitUntil([] { return sentCount() == 1; }));
    EXPECT_EQ(sent()["customConfig"]["gotoAddPage"], 1);
    EXPECT_TRUE(sent()["category"].is_null());
    // Notifications start on, so the first toggle stores 0 and the key drops out of the pushed
    // options.
    p.toggleEnableNotification();
    EXPECT_EQ(KV::getUserInt(CustomConfig::kNotifyKey), 0);
    ASSERT_TRUE(testenv::waitUntil([] { return sentCount() == 2; }));
    EXPECT_FALSE(sent()["customConfig"].contains("enableNotify"));
    p.toggleEnableBillImage();
    EXPECT_EQ(KV::getUserInt(CustomConfig::kBillImageKey), 0);
    // A lower bound, so that one change may redraw more than once.
    EXPECT_GE(redraws, 3);
}

TEST_F(ShortcutsSettingsTest, TheConfirmAsksForPermissionOnlyWhileStoredFalse) {
    ShortcutsSettingsPresenter p = make();
    // Turning notifications off and on asks nothing.
    p.toggleEnableNotification();
    p.toggleEnableNotification();
    EXPECT_FALSE(KV::containsUserKey(ShortcutsHandler::kPermissionKey));
    // Only the key's presence is checked afterwards, because the stored answer depends on the
    // desktop the test runs on.
    QCoro::waitFor(p.onConfirm());
    // Asked: the desktop answers by whether a notification service runs (none in tests).
    EXPECT_TRUE(KV::containsUserKey(ShortcutsHandler::kPermissionKey));
    KV::saveUserBool(ShortcutsHandler::kPermissionKey, true);
    QCoro::waitFor(p.onConfirm());
    EXPECT_TRUE(KV::getUserBool(ShortcutsHandler::kPermissionKey)) << "stored true: not asked again";
    EXPECT_FALSE(p.busy());
}
