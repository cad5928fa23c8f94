#include "bean/bill.h"
#include "bean/home_records.h"
#include "book_fixture.h"
#include "core/api_configs.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/kv_dao.h"
#include "generated/s.h"
#include "ui/book/book_invite_logic.h"
#include "ui/book/book_member_presenter.h"
#include "utils/time_gates.h"

namespace book_detail_invite_test {

using book_detail::MemberAction;

// An empty slot means the action is allowed, so a whole role fits in one brace list. The order of
// the fields matters to those lists.
struct Refusals {
    std::optional<QString> edit, migrate, clear, remove, invite, hide;
};

// All six values have the same type, so a swapped pair would still compile; keep this order equal
// to the fields of Refusals.
Refusals refusalsOf(const Book& b) {
    return {book_detail::editRefusal(b),   book_detail::migrateRefusal(b), book_detail::clearRefusal(b),
            book_detail::deleteRefusal(b), book_detail::inviteRefusal(b),  book_detail::hideRefusal(b)};
}

// Keeps each delivered list, so a test can check how often the presenter called back as well as
// what it gave.
struct MembersView : BookMemberView {
    QList<QList<BookMember>> got;
    void onGetMembers(const QList<BookMember>& members) override { got << members; }
};

} // namespace book_detail_invite_test

using namespace book_detail_invite_test;

TEST_F(BookTest, TheDetailPageAllowsWhatTheUsersRoleAllows) {
    signIn();
    const S& s = S::of();
    struct Case {
        const char* what;
        Book book;
        bool canEdit;
        Refusals refusals;
    };
    // Must be built after signIn(), because uid, the owner in two of the rows, is empty until
    // then. The empty braces in the last row are six empty slots: the owner of an ordinary book is
    // refused nothing.
    const QList<Case> cases{
        {"own initial book",
         localBook(-1, uid, "Initial Book"),
         true,
         {std::nullopt, std::nullopt, std::nullopt, s.error_can_not_delete_default_book(),
          s.book_member_not_for_default_book(), s.book_hide_except_default()}},
        {"another user's book",
         localBook(8, QStringLiteral("u-owner"), "Theirs"),
         false,
         {s.book_can_not_edit_other_book(), s.migrate_book_error_only_owner(), s.error_only_book_owner_can_clear(),
          s.error_can_not_delete_other_book(), s.book_member_invite_only_owner(), std::nullopt}},
        {"the owner's view", localBook(9, uid, "Mine"), true, {}},
    };
    for (const Case& c : cases) {
        // All rows share the assertions below, so a failure message needs the name of its row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(book_detail::canEditBook(c.book), c.canEdit);
        const Refusals r = refusalsOf(c.book);
        EXPECT_EQ(r.edit, c.refusals.edit);
        EXPECT_EQ(r.migrate, c.refusals.migrate);
        EXPECT_EQ(r.clear, c.refusals.clear);
        EXPECT_EQ(r.remove, c.refusals.remove);
        EXPECT_EQ(r.invite, c.refusals.invite);
        EXPECT_EQ(r.hide, c.refusals.hide);
    }
    // The action depends on the viewer and the member together. In another user's book the
    // signed-in user gets Quit on their own entry and None on the others; in their own book other
    // members get Remove and they themselves None.
    const Book theirs = localBook(8, QStringLiteral("u-owner"), "Theirs");
    EXPECT_EQ(book_detail::memberAction(theirs, uid), MemberAction::Quit);
    EXPECT_EQ(book_detail::memberAction(theirs, QStringLiteral("u-other")), MemberAction::None);
    EXPECT_EQ(book_detail::memberAction(theirs, QStringLiteral("u-owner")), MemberAction::None);
    const Book mine = localBook(9, uid, "Mine");
    EXPECT_EQ(book_detail::memberAction(mine, QStringLiteral("u-other")), MemberAction::Remove);
    EXPECT_EQ(book_detail::memberAction(mine, uid), MemberAction::None);
}

TEST_F(BookTest, HidingTheCurrentBookSwitchesToTheDefaultAndTheInitialBookCannotHide) {
    signIn();
    Book trip = newServerBook("Trip");
    BookDao().insertOrReplace(trip);
    BookManager::instance().switchBook(trip, false);
    // The Book passed in is changed as well as its stored row, and since this book was the current
    // one, the current id falls back to -1.
    EXPECT_TRUE(book_detail::toggleVisible(trip));
    EXPECT_EQ(trip.visible, 0);
    EXPECT_EQ(BookDao().findByUserAndId(trip.bookid, uid)->visible, 0);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    testenv::waitUntil([this] { return requestsTo("book/visible") == 1; });

    Book initial = localBook(-1, uid, "Initial Book");
    // Drops what the first half noted, so that toasts() shows only the refusal of the initial
    // book.
    testsupport::services().calls.clear();
    EXPECT_FALSE(book_detail::toggleVisible(initial));
    EXPECT_EQ(toasts(), QStringList{S::of().book_hide_except_default()});
    EXPECT_EQ(initial.visible, 1);
}

// quitBook() serves both ways out of a shared book. When Bo quits, his row goes, but the bill and
// both member rows stay on this device; when Ann removes him, her own row stays and neither
// recorded event is sent.
TEST_F(BookTest, LeavingABookRemovesOnlyItsRowAndTheOwnerRemovingAMemberKeepsTheBook) {
    const QString ann = signIn();
    const Book shared = newServerBook("Shared");
    // The code has to be fetched before the next signIn(), which moves uid and token to Bo.
    const QString code = *run(book_invite::inviteCode(shared.bookid));
    const QString bo = signIn("bo@example.com", "Bo");
    Book joined = *run(book_invite::join(code));
    BookManager::instance().switchBook(joined, false);
    MembersView view;
    BookMemberPresenterImpl members(&view);
    ASSERT_TRUE(run(members.getMembers(uid, shared.bookid)));
    ASSERT_EQ(view.got.size(), 1);
    EXPECT_EQ(view.got[0].size(), 2);
    BillDao().insertOrReplace(*Bill::fromJson(nlohmann::ordered_json{{"id", "77"},
                                                                     {"userid", bo.toStdString()},
                                                                     {"bookid", shared.bookid},
                                                                     {"type", 0},
                                                                     {"money", 3},
                                                                     {"status", 1},
                                                                     {"time", 1'700'000'000}}));
    // Recording starts only after the join and the switch, so nothing they send can get into the
    // list. The expected names are also in order: the deletion is told before the bill refresh.
    record({"book.delete", "bill.main_refresh_local"});
    ASSERT_TRUE(run(book_detail::quitBook(joined, bo)));
    EXPECT_FALSE(BookDao().findByUserAndId(shared.bookid, bo));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_EQ(heardNames(), (QStringList{"book.delete", "bill.main_refresh_local"}));
    EXPECT_EQ(BillDao().listAll({QStringLiteral("bookid")}, {shared.bookid}).size(), 1);
    EXPECT_EQ(BookMemberDao().listByBook(shared.bookid).size(), 2);

    // Bo joins again and the owner removes him: the owner's book stays.
    const QString code2 = [&] {
        // Only the owner may invite, so the account changes to Ann for this one call; the test
        // then goes back to Bo for the join.
        useAccount(ann.toStdString());
        return *run(book_invite::inviteCode(shared.bookid));
    }();
    useAccount(bo.toStdString());
    ASSERT_TRUE(run(book_invite::join(code2)));
    useAccount(ann.toStdString());
    // The check after the removal looks for Ann's own row in the local table, so it is put there
    // explicitly.
    BookDao().insertOrReplace(shared);
    // The listeners from record() are still active, and the two events of Bo's own quit would
    // otherwise remain in the list.
    heard.clear();
    ASSERT_TRUE(run(book_detail::quitBook(shared, bo)));
    EXPECT_TRUE(BookDao().findByUserAndId(shared.bookid, ann));
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(BookTest, InvitationCodesAreCheckedTrimmedAndExpireAfterFiveMinutes) {
    // Trimming comes before the length check: three spaces are reported as empty, not as too
    // short, and the ten characters of the third input come down to a valid eight.
    EXPECT_EQ(book_invite::checkCode(QStringLiteral("1234567")).error, S::of().book_invite_code_short());
    EXPECT_EQ(book_invite::checkCode(QStringLiteral("   ")).error, S::of().book_invite_code_empty());
    const auto trimmed = book_invite::checkCode(QStringLiteral(" 12345678 "));
    EXPECT_FALSE(trimmed.error);
    EXPECT_EQ(trimmed.code, QStringLiteral("12345678"));

    const qint64 start = 1'790'000'000'000;
    // With the clock fixed before the code is issued, its age is exact: at 300,000 ms, which is
    // five minutes, it still works, and one second later both lookUp() and join() refuse it.
    Clock::setFixedMs(start);
    const QString ann = signIn();
    const Book shared = newServerBook("Shared");
    const QString code = *run(book_invite::inviteCode(shared.bookid));
    EXPECT_EQ(code.size(), 8);
    signIn("bo@example.com", "Bo");
    // Only the request matters here: its field v must hold the code without the surrounding
    // spaces.
    run(book_invite::lookUp(QStringLiteral(" ") + code + QStringLiteral(" ")));
    EXPECT_EQ(lastField("book/infobycode", "v"), code.toStdString());
    Clock::setFixedMs(start + 300'000);
    const auto found = run(book_invite::lookUp(code));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("Shared"));
    Clock::setFixedMs(start + 301'000);
    EXPECT_FALSE(run(book_invite::lookUp(code)));
    EXPECT_FALSE(run(book_invite::join(code)));
    // The initial book has no code.
    useAccount(ann.toStdString());
    EXPECT_FALSE(run(book_invite::inviteCode(-1)));
}

TEST_F(BookTest, AJoinedBookIsStoredAndASyncStarts) {
    signIn();
    const Book shared = newServerBook("Shared");
    const QString code = *run(book_invite::inviteCode(shared.bookid));
    signIn("bo@example.com", "Bo");
    // Syncer and request list are cleared after the second sign-in, so that a pull seen below
    // comes from the join.
    dataSyncerV2().resetForTest();
    standin.server().clearRequests();
    const auto joined = run(book_invite::join(code));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(BookDao().findByUserAndId(shared.bookid, uid));
    EXPECT_TRUE(testsupport::services().calls.contains("shortcuts.bookChanged"));
    EXPECT_TRUE(testenv::waitUntil([this] { return requestsTo("syncv2/pull") > 0; }));
    // Lets the running sync end before TearDown closes the database and clears the session.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); });
}

TEST_F(BookTest, CoversOfferNothingWithoutACacheOrAnAnswerAndAreSharedByUsers) {
    signIn();
    EXPECT_TRUE(book_covers::loadLocal().isEmpty());
    EXPECT_TRUE(book_covers::needRefresh({}));
    // A refused load gives no list, and with nothing cached there are no cells at all, not even
    // the one for uploading.
    standin.server().failNext({.path = "settings/headimages", .ec = 500, .em = "down"});
    EXPECT_FALSE(run(book_covers::loadFromAPI()));
    EXPECT_TRUE(book_covers::cellsOf(book_covers::loadLocal()).isEmpty());

    const auto covers = run(book_covers::loadFromAPI());
    ASSERT_TRUE(covers);
    ASSERT_EQ(covers->size(), 6);
    EXPECT_TRUE(covers->first().startsWith(QString::fromStdString(standin.server().baseUrl()) + "res/"));
    const auto cells = book_covers::cellsOf(book_covers::loadLocal());
    // Six covers make eight cells, because the upload cell and the cell with cover "-" come before
    // them.
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells[0].kind, book_covers::CellKind::Upload);
    EXPECT_EQ(cells[1].cover, QStringLiteral("-"));
    EXPECT_FALSE(book_covers::needRefresh(*covers));

    // Another user sees the cached list but has a gate of their own.
    signIn("bo@example.com", "Bo");
    EXPECT_EQ(book_covers::loadLocal(), *covers);
    EXPECT_TRUE(book_covers::needRefresh(*covers));
}

TEST_F(BookTest, AnUploadedCoverIsAnAddressOnThePublicImageHost) {
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(book_covers::customCoverUrl(key), ApiConfigs::getPublicImageHost() + key + QStringLiteral("!headimages"));
}
