#include "database/card_dao.h"
#include "generated/s.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/screen_shots.h"
#include "support/standin_fixture.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/card_sort_page.h"
#include "ui/card/list/card_manage.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/zv_chip.h"
#include "ui/widget/zv_option_item.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>

namespace card_screens_test_impl {

// Returns the first visible widget of type T below the window, or null. Hidden widgets are passed
// over, so null also proves that no page of that type came on screen.
template <class T>
T* shownIn(KitWindow& w) {
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) return t;
    return nullptr;
}

// Builds a card whose bank, owner, remark and creation time are fixed, so test cards differ by id,
// type, number, user and pictures. The sort value follows the id, which makes ids 1, 2, 3 list in
// that order. With no pictures the images field stays unset instead of holding an empty list.
Card stored(qint64 id, int type, const QString& no, const QString& user, int images = 0) {
    Card c;
    c.id = id;
    c.type = type;
    c.cardno = no;
    c.userid = user;
    c.bank = QStringLiteral("Everyday Bank");
    c.owner = QStringLiteral("Ann");
    c.remark = QStringLiteral("Salary");
    c.sort = int(id);
    c.createtime = 100;
    if (images > 0) {
        QStringList keys;
        // Keys are numbered from 0: id 1 with three pictures gives card/1_0.jpg to card/1_2.jpg.
        for (int i = 0; i < images; ++i)
            keys << QStringLiteral("card/%1_%2.jpg").arg(id).arg(i);
        c.images = keys;
    }
    return c;
}

class CardScreens : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
    }
    // Three cards stored here and on the stand-in.
    void storeThree() {
        const QList<Card> cards{stored(1, 0, "6222020200112233", uid, 3), stored(2, 1, "4392268300445566", uid),
                                stored(3, 0, "6217000010778899", uid)};
        CardDao().saveAll(cards);
        // Stored cards together with a fresh gate keep the page from asking the server. Without
        // the stamp a list request could go out and break the checks that count 0.
        gateStamp(gates::cardList);
        auto& s = standin.server().store();
        // Held to the end of the method, so the three records go in under one lock.
        std::lock_guard lock(s.mutex());
        for (const Card& c : cards) {
            const long long id = c.id.value_or(-1);
            standin::putRecord(
                s, "card",
                standin::Record{std::to_string(id), uid.toStdString(), -1, c.sort,
                                standin::Json{{"id", id}, {"userid", uid.toStdString()}, {"type", c.type}}});
        }
    }
    // Made for polling: the page may not be shown yet, or may have no model, and each condition
    // guards the one after it. The row count must match exactly, so a partly filled list does not
    // pass.
    static bool listed(KitWindow& w, int cards) {
        auto* p = shownIn<CardManage>(w);
        return p && p->listArrived() && p->model() && p->model()->rowCount() == cards;
    }
};

} // namespace card_screens_test_impl

using namespace card_screens_test_impl;

TEST_F(CardScreens, ThePlaceholderGivesWayToTheListWithChipsAllFirst) {
    storeThree();
    KitWindow w(1200, 700);
    auto* page = new CardManage;
    gotoPage(w.root, page);
    // Has to be read before the wait below, while the list has not arrived.
    EXPECT_TRUE(page->placeholder() && page->placeholder()->isVisible());
    ASSERT_TRUE(testenv::waitUntil([&] { return listed(w, 3); }));
    EXPECT_EQ(arrived("usercard/mycards"), 0);
    // Cards of types 0, 1 and 0 give three chips: -1 for all, then 0 and 1 in the order of their
    // first card.
    ASSERT_EQ(page->chips().size(), 3);
    EXPECT_EQ(page->chips()[0]->property("cardType").toInt(), -1);
    EXPECT_TRUE(page->chips()[0]->isMarked());
    // The third chip is type 1, which only card 2 has, so one of the three rows stays.
    page->chips()[2]->click();
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->presenter()->chosenType(), 1);
}

TEST_F(CardScreens, OneTypeShowsNoChipsAndThreePicturesThreeThumbnails) {
    CardDao().saveAll({stored(1, 0, "6222", uid, 3)});
    gateStamp(gates::cardList);
    KitWindow w(1200, 700);
    gotoPage(w.root, new CardManage);
    ASSERT_TRUE(testenv::waitUntil([&] { return listed(w, 1); }));
    // For a single type the presenter still reports two keys, -1 and the type, so the page has to
    // hide its chips by a rule of its own.
    EXPECT_TRUE(shownIn<CardManage>(w)->chips().isEmpty());
    EXPECT_EQ(card_item_paint::layoutOf(stored(1, 0, "6222", uid, 3), 600, false).thumbs.size(), 3);
    EXPECT_TRUE(card_item_paint::layoutOf(stored(1, 0, "6222", uid), 600, false).thumbs.isEmpty());
}

TEST_F(CardScreens, SignedOutTheAddButtonOnlyAsksToSignIn) {
    // SetUp has already signed in, so the user must be dropped before the page is made and reads
    // its cards.
    Session::setUserIdForTest({});
    KitWindow w(390, 800);
    auto* page = new CardManage;
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->listArrived(); }));
    EXPECT_TRUE(page->emptyView()->isVisible());
    page->onAdd();
    EXPECT_EQ(Toast::last().text, S::of().login_check_not());
    EXPECT_EQ(shownIn<CardSubmitPage>(w), nullptr);
    EXPECT_EQ(arrived("usercard/mycards"), 0);
}

TEST_F(CardScreens, TheEditorGroupsDigitsAndFollowsTheType) {
    KitWindow w(390, 800);
    auto* page = new CardSubmitPage;
    gotoPage(w.root, page);
    // Keys are sent one by one, so the grouping runs on every digit and not once on a finished
    // text.
    QTest::keyClicks(page->numberField(), QStringLiteral("6222020200112233"));
    EXPECT_EQ(page->numberField()->text(), QStringLiteral("6222 0202 0011 2233"));
    page->setType(4);
    EXPECT_EQ(page->numberField()->text(), QStringLiteral("6222020200112233")) << "type 4 drops the spaces";
    page->numberField()->clear();
    QTest::keyClicks(page->numberField(), QStringLiteral("AB-12 34"));
    EXPECT_EQ(page->numberField()->text(), QStringLiteral("AB-12 34")) << "type 4 takes text as typed";
    // Going back to type 0 also formats what is already in the field: the letters, the dash and
    // the blank go, and the four digits left form one group.
    page->setType(0);
    EXPECT_EQ(page->numberField()->text(), QStringLiteral("1234"));
    page->numberField()->clear();
    QTest::keyClicks(page->numberField(), QString(40, '9'));
    // 32 digits make eight groups of four with seven blanks between them, which is 39 characters.
    // The last eight of the 40 nines are dropped.
    EXPECT_EQ(page->numberField()->text().remove(' ').size(), 32) << "the field stops at 39 with spaces";
}

TEST_F(CardScreens, ACreditCardShowsTheWarningAndKeepsItsPicturesHidden) {
    KitWindow w(390, 800);
    auto* page = new CardSubmitPage(stored(9, 0, "6222", uid, 2));
    gotoPage(w.root, page);
    EXPECT_TRUE(page->imageStrip()->isVisible()) << "an edited card with pictures opens its strip";
    EXPECT_FALSE(page->warningBox()->isVisible());
    page->setType(1);
    EXPECT_TRUE(page->warningBox()->isVisible());
    EXPECT_FALSE(page->imagesRow()->isVisible());
    EXPECT_FALSE(page->imageStrip()->isVisible());
    // Type 1 hides the pictures without clearing them, so leaving it brings back both.
    page->setType(2);
    EXPECT_TRUE(page->imagesRow()->isVisible());
    EXPECT_EQ(page->imageStrip()->images().size(), 2);
}

TEST_F(CardScreens, ARefusedFieldShowsItsMessageAndSendsNothing) {
    KitWindow w(390, 800);
    auto* page = new CardSubmitPage;
    gotoPage(w.root, page);
    // Type 4 must be set before typing: under type 0 the field would drop every x. It lets 33
    // characters in, so it is the check in onSave() that refuses the number, one over the limit of
    // 32.
    page->setType(4);
    QTest::keyClicks(page->nameField(), QStringLiteral("Bank"));
    QTest::keyClicks(page->numberField(), QString(33, 'x'));
    page->onSave();
    EXPECT_EQ(page->numberError(), S::of().card_no_too_long());
    EXPECT_TRUE(page->numberField()->hasFocus());
    EXPECT_EQ(arrived("usercard/submit"), 0);
}

TEST_F(CardScreens, AFailedOrderKeepsThePageWithItsSave) {
    storeThree();
    KitWindow w(390, 800);
    auto* page = new CardSortPage(false);
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded(); }));
    // The new order lives on the page until save() succeeds; the stored cards still start with id
    // 1.
    page->onReorder({"3", "1", "2"});
    // Refuses just the next reorder request, so the second save() below can succeed with the order
    // the page has kept.
    standin.server().failNext({.path = "usercard/reorder", .ec = 500, .em = "down"});
    run(page->save());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->changed());
    EXPECT_EQ(CardManagePresenterImpl::loadLocal(uid).first().id.value_or(0), 1) << "nothing stored on a refusal";
    run(page->save());
    const QList<Card> now = CardManagePresenterImpl::loadLocal(uid);
    EXPECT_EQ(now.first().id.value_or(0), 3);
    // Card 3 was stored with sort 3. A saved order rewrites sort by position, so the card now in
    // front has 0.
    EXPECT_EQ(now.first().sort, 0);
}

TEST_F(CardScreens, Pictures) {
    storeThree();
    // An entry gives a picture's name, how to open the page and, where data is loaded, a condition
    // to wait for. The editors have none, because they are built from the card handed to them.
    screenshots::shootAll(
        QStringLiteral("cards"),
        {
            {QStringLiteral("list"), [](KitWindow& w) { gotoPage(w.root, new CardManage); },
             [](KitWindow& w) { return listed(w, 3); }},
            {QStringLiteral("sort"), [](KitWindow& w) { gotoPage(w.root, new CardSortPage(false)); },
             [](KitWindow& w) {
                 auto* p = shownIn<CardSortPage>(w);
                 return p && p->loaded();
             }},
            {QStringLiteral("editor_debit"),
             [this](KitWindow& w) { gotoPage(w.root, new CardSubmitPage(stored(1, 0, "6222020200112233", uid, 2))); }},
            {QStringLiteral("editor_credit"),
             [this](KitWindow& w) { gotoPage(w.root, new CardSubmitPage(stored(2, 1, "4392268300445566", uid))); }},
        });
}

// Kept apart from the other pictures because it needs a wallet without cards, and storeThree()
// would fill it.
TEST_F(CardScreens, PictureOfTheEmptyWallet) {
    screenshots::shootAll(QStringLiteral("cards"),
                          {{QStringLiteral("empty"), [](KitWindow& w) { gotoPage(w.root, new CardManage); },
                            [](KitWindow& w) {
                                // Waiting for the list to arrive as well keeps the placeholder out
                                // of the picture.
                                auto* p = shownIn<CardManage>(w);
                                return p && p->listArrived() && p->emptyView()->isVisible();
                            }}});
}
