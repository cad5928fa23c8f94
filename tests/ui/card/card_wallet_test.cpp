#include "bean/asset_type.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/standin_fixture.h"
#include "ui/base/textformatter/card_number_input_formatter.h"
#include "ui/card/list/card_manage_presenter.h"
#include "ui/card/submit/submit_card_presenter.h"
#include "utils/time_gates.h"

#include <nlohmann/json.hpp>

namespace card_wallet_test_impl {

// Takes the page's place and logs the presenter's calls in order. In lists, false stands for the
// stored cards and true for the end of a server request, even a failed one, so {false, true} is
// one full round.
class RecordingCardView : public ICardManageView {
public:
    void onGetList(bool fromServer) override { lists << fromServer; }
    void onDelete() override { ++deletes; }
    // Answers from the presenter's shown cards. Until presenter is set it says the list is not
    // empty.
    bool isEmptyList() const override { return presenter && presenter->shownCards().isEmpty(); }
    // Not owned. View and presenter point at each other, so the view is made first, its address
    // goes to the presenter, and this pointer is set last. That order also destroys the presenter
    // before the view it points to.
    const CardManagePresenterImpl* presenter = nullptr;
    QList<bool> lists;
    int deletes = 0;
};

// Logs one entry for each reported submit, so comparing the whole list also catches a result
// reported twice.
class RecordingSubmitView : public SubmitCardView {
public:
    void onSubmitFinished(bool success) override { results << success; }
    QList<bool> results;
};

// Builds a bare card: bank, owner, remark and images stay unset. Sort and creation time have equal
// defaults, so a test that depends on order has to pass its own.
Card card(qint64 id, int type, const QString& no, const QString& user, int sort = 0, qint64 created = 100) {
    Card c;
    c.id = id;
    c.type = type;
    c.cardno = no;
    c.userid = user;
    c.sort = sort;
    c.createtime = created;
    return c;
}

class CardWalletTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
    }
    void serverCard(long long id, int type, const std::string& no, long long sort) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putRecord(
            s, "card",
            standin::Record{
                std::to_string(id), uid.toStdString(), -1, sort,
                standin::Json{
                    {"id", id}, {"userid", uid.toStdString()}, {"type", type}, {"cardno", no}, {"sort", sort}}});
    }
    // Returns the keys of typeCounts() in their order and drops the counts, so a test can compare
    // the order of the chips.
    QList<int> types(const CardManagePresenterImpl& p) {
        QList<int> out;
        for (const auto& [t, n] : p.typeCounts())
            out << t;
        return out;
    }
};

} // namespace card_wallet_test_impl

using namespace card_wallet_test_impl;

TEST_F(CardWalletTest, CachedCardsWithAFreshGateAskNothingAndAnEmptyCacheAsksAtOnce) {
    {
        RecordingCardView view;
        CardManagePresenterImpl p(&view);
        view.presenter = &p;
        serverCard(1, 0, "6222", 0);
        // Nothing is stored yet, so the empty local list is reported as false and the server's
        // answer, with one card, as true.
        run(p.refreshAuto());
        EXPECT_EQ(arrived("usercard/mycards"), 1) << "an empty cache asks whatever the gate";
        ASSERT_EQ(p.allCards().size(), 1);
        EXPECT_EQ(view.lists, (QList<bool>{false, true}));
    }
    RecordingCardView view;
    // A new presenter has no cards in memory. The card it shows must come from the table the first
    // one filled, and the request count has to stay at 1.
    CardManagePresenterImpl p(&view);
    view.presenter = &p;
    run(p.refreshAuto());
    EXPECT_EQ(arrived("usercard/mycards"), 1) << "stored cards and a fresh gate";
    EXPECT_EQ(p.allCards().size(), 1);
    gateClear(gates::cardList);
    run(p.refreshAuto());
    EXPECT_EQ(arrived("usercard/mycards"), 2) << "an expired gate asks again";
    // Follows a fetch that has just succeeded, so it is the user's call and not the gate that
    // brings the third request.
    run(p.refreshByUser());
    EXPECT_EQ(arrived("usercard/mycards"), 3) << "the user's refresh always asks";
}

TEST_F(CardWalletTest, SignedOutShowsTheCardsWithoutAUserAndAsksNothing) {
    // One card without a user and one of uid. After signing out only the first may show, although
    // both are in the table.
    CardDao().saveAll({card(5, 0, "1111", QString()), card(6, 0, "2222", uid)});
    Session::setUserIdForTest({});
    RecordingCardView view;
    CardManagePresenterImpl p(&view);
    view.presenter = &p;
    run(p.refreshAuto());
    // Without a user even the refresh that ignores the gate must not reach the server.
    run(p.refreshByUser());
    EXPECT_EQ(arrived("usercard/mycards"), 0);
    ASSERT_EQ(p.shownCards().size(), 1);
    EXPECT_EQ(p.shownCards()[0].cardno.value_or(QString()), QStringLiteral("1111"));
}

TEST_F(CardWalletTest, AFailedListKeepsTheCachedCardsAndEndsTheRefresh) {
    CardDao().saveAll({card(5, 0, "1111", uid)});
    // With a card stored and the gate fresh, the automatic refresh logs false and sends nothing.
    // The true in the list below can then come only from the refused request.
    gateStamp(gates::cardList);
    RecordingCardView view;
    CardManagePresenterImpl p(&view);
    view.presenter = &p;
    run(p.refreshAuto());
    standin.server().failNext({.path = "usercard/mycards", .ec = 500, .em = "down"});
    run(p.refreshByUser());
    EXPECT_EQ(view.lists, (QList<bool>{false, true})) << "the failed answer still ends the refresh";
    EXPECT_EQ(p.allCards().size(), 1);
    EXPECT_EQ(CardManagePresenterImpl::loadLocal(uid).size(), 1);
}

// The counts start with -1 for all, then name a type where its first card stands in the list. For
// types 3, 0, 3 the keys are -1, 3, 0, since the second 3 adds no key. Without cards even -1 is
// missing.
TEST_F(CardWalletTest, TypeCountsStartWithAllThenFollowTheFirstCardOfEachType) {
    struct Case {
        const char* name;
        QList<int> cardTypes;
        QList<int> keys;
    };
    const Case cases[] = {
        {"no card, no keys", {}, {}},
        {"one type: all and that type", {2, 2}, {-1, 2}},
        {"two types in order of their first card", {3, 0, 3}, {-1, 3, 0}},
    };
    for (const Case& c : cases) {
        // The cases share one table, so cards left from the case before would add their types.
        CardDao().deleteAll();
        QList<Card> list;
        // The sort value is the index, so the stored cards list in the order of cardTypes.
        for (int i = 0; i < c.cardTypes.size(); ++i)
            list << card(10 + i, c.cardTypes[i], QString::number(i), uid, i);
        CardDao().saveAll(list);
        gateStamp(gates::cardList);
        RecordingCardView view;
        CardManagePresenterImpl p(&view);
        view.presenter = &p;
        CardDao().saveAll(list);
        run(p.refreshAuto());
        EXPECT_EQ(types(p), c.keys) << c.name;
    }
}

TEST_F(CardWalletTest, StoredCardsListBySortThenNewestFirst) {
    // b comes first with sort 0. a and c share sort 1, so the creation time decides, and c with
    // 200 goes before a with 100.
    CardDao().saveAll({card(1, 0, "a", uid, 1, 100), card(2, 0, "b", uid, 0, 100), card(3, 0, "c", uid, 1, 200)});
    QStringList shown;
    for (const Card& c : CardManagePresenterImpl::loadLocal(uid))
        shown << c.cardno.value_or(QString());
    EXPECT_EQ(shown, (QStringList{"b", "c", "a"}));
}

TEST_F(CardWalletTest, DeletingTheLastCardOfTheChosenTypeShowsAll) {
    serverCard(1, 0, "6222", 0);
    serverCard(2, 1, "4392", 1);
    RecordingCardView view;
    CardManagePresenterImpl p(&view);
    view.presenter = &p;
    run(p.refreshAuto());
    // Only the card with id 2 has type 1, so the list is down to one card, and deleting it empties
    // the chosen type.
    p.changeType(1);
    ASSERT_EQ(p.shownCards().size(), 1);
    run(p.deleteCard(p.shownCards()[0]));
    EXPECT_EQ(view.deletes, 1);
    // The choice falls back to all. If it stayed on type 1, the list would be empty while a card
    // of type 0 is still there.
    EXPECT_EQ(p.chosenType(), -1);
    EXPECT_EQ(p.shownCards().size(), 1);
    EXPECT_EQ(types(p), (QList<int>{-1, 0}));
    EXPECT_EQ(CardManagePresenterImpl::loadLocal(uid).size(), 1);
}

TEST_F(CardWalletTest, AFailedDeleteChangesNothing) {
    serverCard(1, 0, "6222", 0);
    RecordingCardView view;
    CardManagePresenterImpl p(&view);
    view.presenter = &p;
    run(p.refreshAuto());
    // Set after the refresh and for the delete path alone, so the card is first loaded normally.
    standin.server().failNext({.path = "usercard/delete", .ec = 500, .em = "down"});
    run(p.deleteCard(p.shownCards()[0]));
    // The view is not told of a refused delete, and the card stays both in memory and in the
    // table.
    EXPECT_EQ(view.deletes, 0);
    EXPECT_EQ(p.shownCards().size(), 1);
    EXPECT_EQ(CardManagePresenterImpl::loadLocal(uid).size(), 1);
}

TEST(CardCopy, TheNumberLosesItsSpacesAndAllListsOnlyWhatIsSet) {
    const S& s = S::of();
    Card c;
    c.cardno = QStringLiteral("6222 0202 0011");
    EXPECT_EQ(card_copy::shortText(c), QStringLiteral("622202020011"));
    EXPECT_EQ(card_copy::fullText(c), s.card_no() + ": 622202020011") << "one line without bank";
    c.bank = QStringLiteral("Everyday");
    // Two parts also show that no line break follows the last line.
    EXPECT_EQ(card_copy::fullText(c).split("\r\n").size(), 2) << "two lines with a bank";
    c.owner = QStringLiteral("Ann");
    c.remark = QStringLiteral("Rent");
    EXPECT_EQ(card_copy::fullText(c), s.card_no() + ": 622202020011\r\n" + s.common_bank() + ": Everyday\r\n" +
                                          s.card_holder() + ": Ann\r\n" + s.remark() + ": Rent");
}

TEST(CardNumberFormatter, KeepsDigitsInGroupsOfFour) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A blank goes in only when a fifth digit follows, so 1234 gets none at its end. Other
    // characters are removed before grouping: "62-22 ab02" becomes 622202 and then "6222 02".
    const Case cases[] = {{"1234", "1234"},
                          {"12345", "1234 5"},
                          {"6222020200112233", "6222 0202 0011 2233"},
                          {"62-22 ab02", "6222 02"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CardNumberInputFormatter::format(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    CardNumberInputFormatter f;
    const TextEditingValue v = f.formatEditUpdate({}, TextEditingValue::atEnd(QStringLiteral("12345")));
    EXPECT_EQ(v.text, QStringLiteral("1234 5"));
    // The cursor stood at 5, behind the last digit. The blank put in before that digit moves it to
    // 6, the end of "1234 5".
    EXPECT_EQ(v.selectionExtent, 6) << "the cursor stays after the digit typed";
    // A disabled formatter passes text through, with letters and blanks kept.
    f.setEnabled(false);
    EXPECT_EQ(f.formatEditUpdate({}, TextEditingValue::atEnd(QStringLiteral("ab 1"))).text, QStringLiteral("ab 1"));
}

TEST(CardFieldChecks, EachFieldSaysItsOwnRefusal) {
    const S& s = S::of();
    using card_submit_logic::check;
    // Passes every check. The steps below start from a copy of it, so a refusal comes from the
    // field just changed.
    card_submit_logic::Input ok{.name = "Bank", .number = "1234 5678"};
    EXPECT_FALSE(check(ok).any());
    auto in = ok;
    // Blanks alone count as no name.
    in.name = "   ";
    EXPECT_EQ(check(in).name.value_or(QString()), s.alert_no_name());
    in = ok;
    // One over the limit of 64, the number the message has to carry.
    in.name = QString(65, 'n');
    EXPECT_EQ(check(in).name.value_or(QString()),
              s.alert_name_to_large_x_prefix() + "64" + s.alert_name_to_large_x_suffix());
    in = ok;
    in.number = " ";
    EXPECT_EQ(check(in).number.value_or(QString()), s.card_no_empty());
    in = ok;
    in.type = 4;
    in.number = QString(33, 'x');
    // 33 characters are refused and 32 pass, so the limit itself is allowed.
    EXPECT_EQ(check(in).number.value_or(QString()), s.card_no_too_long());
    in.number = QString(32, 'x');
    EXPECT_FALSE(check(in).number.has_value());
    in = ok;
    // Both fields are one over their limits, 32 and 128. Each gets its own refusal, so the check
    // does not stop at the first bad field.
    in.holder = QString(33, 'h');
    in.remark = QString(129, 'r');
    EXPECT_TRUE(check(in).holder.has_value());
    EXPECT_TRUE(check(in).remark.has_value());
    in.holder = QString(32, 'h');
    in.remark = QString(128, 'r');
    EXPECT_FALSE(check(in).any());
}

TEST(CardBuild, ANewCardSendsMinusOneAndAnEditItsIdWithoutSpaces) {
    card_submit_logic::Input in{.type = 0, .name = " Bank ", .number = "6222 0202 0011 2233", .holder = " Ann "};
    const Card fresh = card_submit_logic::buildCard(in, std::nullopt, "u1");
    // The fallback 0 differs from -1, so an unset id would fail here too.
    EXPECT_EQ(fresh.id.value_or(0), -1);
    EXPECT_EQ(fresh.cardno.value_or(QString()), QStringLiteral("6222020200112233"));
    EXPECT_EQ(fresh.bank.value_or(QString()), QStringLiteral("Bank"));
    EXPECT_EQ(fresh.owner.value_or(QString()), QStringLiteral("Ann"));
    // Without pictures the field stays unset and does not become an empty list.
    EXPECT_FALSE(fresh.images.has_value());
    Card old = card(42, 0, "1", "u1", 7);
    const Card edited = card_submit_logic::buildCard(in, old, "u1");
    EXPECT_EQ(edited.id.value_or(0), 42);
    // The edit takes over the id of the old card but not its sort of 7.
    EXPECT_EQ(edited.sort, 0);
}

TEST_F(CardWalletTest, ASavedCardIsStoredAndAnnouncedAndASecondSaveIsRefused) {
    RecordingSubmitView view;
    SubmitCardPresenterImpl p(&view);
    const Card c = card_submit_logic::buildCard({.type = 0, .name = "Bank", .number = "6222 0202"}, std::nullopt, uid);
    int events = 0;
    const auto token = listen(events::cardSubmit, [&] { ++events; });
    // The submit starts with this call and not when run() waits for it, so saving() is true at
    // once and the second call below meets a running one.
    auto first = p.startSubmit(c);
    EXPECT_TRUE(p.saving());
    EXPECT_FALSE(run(p.startSubmit(c))) << "a second tap while the first runs";
    EXPECT_TRUE(run(std::move(first)));
    // The callback refers to the local counter, so it must be removed before the test ends.
    unlisten(events::cardSubmit, token);
    // One entry: the refused second call does not report to the view.
    EXPECT_EQ(view.results, QList<bool>{true});
    EXPECT_EQ(events, 1);
    EXPECT_EQ(arrived("usercard/submit"), 1);
    std::string v;
    const auto request = standin.server().lastRequest("usercard/submit");
    ASSERT_TRUE(request);
    // The card travels as JSON text in the form field v.
    for (const auto& [k, value] : request->form)
        if (k == "v") v = value;
    const auto sent = nlohmann::json::parse(v);
    // The request carries -1 for a new card, and the number goes out without its blank.
    EXPECT_EQ(sent["id"], -1);
    EXPECT_EQ(sent["cardno"], "62220202");
    ASSERT_EQ(CardManagePresenterImpl::loadLocal(uid).size(), 1);
}

TEST_F(CardWalletTest, TheStandInRefusesWhatTheEditorWouldNotSend) {
    struct Case {
        const char* name;
        int type;
        QString number;
        QString holder;
        bool taken;
    };
    // Only the first case may be taken. The others break one rule each: a type the server does not
    // know, no number, and a number and a holder one character over 32.
    const Case cases[] = {{"a plain card", 0, "1234", "", true},
                          {"an unknown type", 5, "1234", "", false},
                          {"an empty number", 0, "", "", false},
                          {"a number over 32", 4, QString(33, 'x'), "", false},
                          {"a holder over 32", 0, "1234", QString(33, 'h'), false}};
    for (const Case& c : cases) {
        RecordingSubmitView view;
        SubmitCardPresenterImpl p(&view);
        // buildCard() does not run the editor's checks, so bad values reach the server and the
        // refusal has to come from there.
        Card card = card_submit_logic::buildCard({.type = c.type, .name = "B", .number = c.number, .holder = c.holder},
                                                 std::nullopt, uid);
        run(p.startSubmit(card));
        EXPECT_EQ(view.results, QList<bool>{c.taken}) << c.name;
    }
}
