#include "../cycle/cycle_keys_fixture.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/row_fixture.h"
#include "support/standin_fixture.h"
#include "ui/base/accessibility.h"
#include "ui/base/base.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/list/card_manage.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/app_locale.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

// The wallet's painted rows against a fixture of its rows: the texts each card shows, what it
// reads as, the row's actions, in list order; a card's actions reached and run by keyboard.
namespace card_list_rows_test {

using namespace cycle_keys;

// One card of the table. A null text leaves the card's field unset, and images is a count from
// which the setup makes the picture keys.
struct Stored {
    qint64 id;
    int type;
    const char* no;
    const char* bank;
    const char* owner;
    const char* remark;
    // Cards 3 and 4 both have sort 1, so the created value decides between them: 300 puts card 4
    // before card 3 with 100.
    int sort;
    qint64 created;
    int images;
};

// Every field set and left out once; two cards share a sort value and order by newest first.
const Stored kCards[] = {
    {1, 0, "6222 0202 0011 2233", "Everyday Bank", "Ann", "Salary", 2, 100, 2},
    {2, 1, "4392268300445566", nullptr, nullptr, "Travel", 0, 100, 0},
    {3, 3, "A0012345", "Broker", nullptr, nullptr, 1, 100, 0},
    {4, 4, "778899", "Other Bank", "Bob", nullptr, 1, 300, 5},
    {5, 2, "9558800012", "Savings Bank", "Ann", "Old", 3, 100, 0},
};

// A null pointer gives a null string. The setup tests the pointer first, so a missing field stays
// unset and does not become a set but empty text.
QString optionalText(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

class CardListRows : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
        QList<Card> cards;
        for (const Stored& s : kCards) {
            Card c;
            c.id = s.id;
            c.type = s.type;
            c.cardno = QString::fromUtf8(s.no);
            c.userid = uid;
            if (s.bank) c.bank = optionalText(s.bank);
            if (s.owner) c.owner = optionalText(s.owner);
            if (s.remark) c.remark = optionalText(s.remark);
            c.sort = s.sort;
            c.createtime = s.created;
            // With no images the field is left unset, not set to an empty list. Card 1 with two
            // images gets the keys card/1_0.jpg and card/1_1.jpg.
            if (s.images > 0) {
                QStringList keys;
                for (int i = 0; i < s.images; ++i)
                    keys << QStringLiteral("card/%1_%2.jpg").arg(s.id).arg(i);
                c.images = keys;
            }
            cards << c;
        }
        CardDao().saveAll(cards);
        // The card list is stamped as just refreshed, so opening the page shows the cards saved
        // above.
        gateStamp(gates::cardList);
        auto& st = standin.server().store();
        // The store is shared with the server, so its lock is held while the records go in.
        std::lock_guard lock(st.mutex());
        for (const Card& c : cards) {
            const long long id = c.id.value_or(-1);
            // The server's copy has no bank, owner, remark or images, so those parts of a row can
            // come only from the local card.
            standin::putRecord(st, "card",
                               standin::Record{std::to_string(id), uid.toStdString(), -1, c.sort,
                                               standin::Json{{"id", id},
                                                             {"userid", uid.toStdString()},
                                                             {"type", c.type},
                                                             {"cardno", c.cardno->toStdString()},
                                                             {"sort", c.sort}}});
        }
    }

    // Used by both page tests. A non-void function cannot use the aborting form of the check, so a
    // failed wait is noted and the page is still returned. The window is active before the page
    // opens, as the tests then work by key.
    CardManage* open(KitWindow& w) {
        QApplication::setActiveWindow(w.window.get());
        auto* page = new CardManage;
        gotoPage(w.root, page);
        // The full row count is awaited as well as the arrival, so no test reads a list that is
        // half filled.
        EXPECT_TRUE(testenv::waitUntil([&] {
            return page->listArrived() && page->model() && page->model()->rowCount() == int(std::size(kCards));
        }));
        // The rows need their final places before a test asks for their rectangles.
        KitWindow::settle();
        return page;
    }

    // The choices of the dialog on top, by name, the closing row left out.
    static QStringList shownOptions(KitWindow& w) {
        QStringList out;
        QWidget* top = w.nav->topContent();
        if (!top) return out;
        // The closing row is a kind of option too and turns up in the search, so the cast leaves
        // it out.
        for (ZVSimpleDialogOption* o : top->findChildren<ZVSimpleDialogOption*>())
            if (!qobject_cast<ZVSimpleDialogOptionCancel*>(o)) out << o->accessibleName();
        return out;
    }
};

// The item row `row` of the painted list, in its view's model.
QModelIndex viewIndexOf(RefreshListView* list, int row) {
    return list->listView()->indexAt(list->rowRect(list->options().headerCount + row).center());
}

} // namespace card_list_rows_test

using namespace card_list_rows_test;

TEST_F(CardListRows, TheWalletShowsTheRowsOfTheFixtureAndEachOpensItsActionsByKeyboard) {
    KitWindow w(1200, 700);
    CardManage* page = open(w);
    QAbstractItemView* view = page->list()->listView();
    QStringList rows;
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        const Card& c = *page->model()->at(r);
        // A fixed width of 400 keeps the layout the same whatever the size of the window.
        const card_item_paint::Layout l = card_item_paint::layoutOf(c, 400, false);
        QStringList painted;
        // Whether the bank is listed depends on the layout giving it a place, so the line tells
        // what is painted and not what is stored. The thumbnails below are counted from the layout
        // for the same reason.
        if (!l.bank.isEmpty()) painted << c.bank.value_or(QString());
        painted << card_item_paint::infoLine(c) << c.cardno.value_or(QString());
        painted << QStringLiteral("%1 thumbnails").arg(l.thumbs.size());
        const QModelIndex index = viewIndexOf(page->list(), r);
        ASSERT_TRUE(index.isValid()) << r;
        // Enter on the current card opens its options.
        view->setFocus();
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(testenv::waitUntil([&] { return !shownOptions(w).isEmpty(); })) << r;
        // One line per card in three parts: the painted texts, what a screen reader hears, and the
        // dialog's choices. For example, the number "778899" of card 4 appears in the first part
        // as stored.
        rows << painted.join(QStringLiteral(" | ")) + QStringLiteral(" || ") + kit::rowSpokenText(view, index) +
                    QStringLiteral(" || ") + shownOptions(w).join(QLatin1Char(','));
        // The dialog must be gone before the next turn, or its choices would be read again as
        // those of the next card.
        w.nav->pop();
        ASSERT_TRUE(testenv::waitUntil([&] { return shownOptions(w).isEmpty(); })) << r;
    }
    testsupport::compareWithRowFixture(rows, "card_rows.txt");
}

// Space opens the options as Enter does; "Edit" opens the editor with the card, "Copy Card Number"
// copies the digits, "Delete" and its confirm take the card off the list and the server.
TEST_F(CardListRows, TheActionsOfACardRunFromTheKeyboard) {
    // The choices are found by their text in the current language, not by their place in the
    // dialog.
    const S& s = S::of();
    KitWindow w(390, 800);
    CardManage* page = open(w);
    QAbstractItemView* view = page->list()->listView();
    // The key is a parameter so that Enter and Space are both tried. The row is reached with the
    // arrows first, and the result says whether the options came up.
    auto openOptions = [&](const QString& display, Qt::Key k) {
        EXPECT_TRUE(arrowTo(view, display)) << display.toStdString();
        QTest::keyClick(view, k);
        return testenv::waitUntil([&] { return !shownOptions(w).isEmpty(); });
    };
    // Moves to the named choice within 30 Tabs. Space is pressed only when it was found, and the
    // comma then makes the whole expression true.
    auto choose = [&](const QString& name) {
        return tabTo(
                   w, [&](QWidget* f) { return f->accessibleName() == name; }, 30) &&
               (QTest::keyClick(current(w), Qt::Key_Space), true);
    };

    // The rows in list order, as the arrows go down.
    ASSERT_TRUE(openOptions(QStringLiteral("Other Bank 778899"), Qt::Key_Return));
    ASSERT_TRUE(choose(s.common_edit())) << passed().join(QLatin1Char(' ')).toStdString();
    CardSubmitPage* editor = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (editor = shown<CardSubmitPage>(w)) != nullptr; }));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Other Bank"));
    EXPECT_EQ(editor->numberField()->text(), QStringLiteral("778899"));
    // The editor is closed without saving, and the wait lets it leave before the arrows are used
    // in the list again.
    w.nav->pop();
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<CardSubmitPage>(w); }));

    ASSERT_TRUE(openOptions(QStringLiteral("Everyday Bank 6222 0202 0011 2233"), Qt::Key_Space));
    ASSERT_TRUE(choose(s.card_copy_short())) << passed().join(QLatin1Char(' ')).toStdString();
    // The stored number is "6222 0202 0011 2233"; the copy leaves out its spaces.
    EXPECT_TRUE(testenv::waitUntil([] { return QGuiApplication::clipboard()->text() == "6222020200112233"; }));
    EXPECT_TRUE(shownOptions(w).isEmpty()) << "the choice closes the dialog first";

    // The same text picks the card to delete and later proves that it is the one missing.
    const QString gone = QStringLiteral("Savings Bank 9558800012");
    ASSERT_TRUE(openOptions(gone, Qt::Key_Return));
    ASSERT_TRUE(choose(s.common_delete())) << passed().join(QLatin1Char(' ')).toStdString();
    // Choosing "Delete" asks first, so the keyboard has to reach the confirm button of a second
    // dialog before the card goes.
    ASSERT_TRUE(testenv::waitUntil([&] { return shown<ZVDialogReact>(w) != nullptr; }));
    ASSERT_TRUE(tabTo(
        w, [](QWidget* f) { return f->objectName() == QLatin1String("dialogConfirm"); }, 30));
    QTest::keyClick(current(w), Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->model()->rowCount() == int(std::size(kCards)) - 1; }));
    // One confirm sends one request.
    EXPECT_EQ(arrived("usercard/delete"), 1);
    // The count alone would also be right if another card had been removed, so the remaining rows
    // are checked by text.
    for (int r = 0; r < page->model()->rowCount(); ++r)
        EXPECT_NE(page->model()->index(r).data(Qt::DisplayRole).toString(), gone);
    // The card has to leave the local database as well as the list.
    EXPECT_EQ(CardDao().listAll().size(), std::size(kCards) - 1);
}

// A card reads its bank, info line and number as one sentence of the shown language.
TEST(CardSpeech, TheCardsPartsAreJoinedByTheCommaOfTheLanguage) {
    Card c;
    c.bank = QStringLiteral("招商银行");
    c.cardno = QStringLiteral("6222 0000 1234");
    c.type = 0;
    // Taken before a language is loaded, so its wording is left open and it is only checked for
    // not being empty.
    const QString info = card_item_paint::infoLine(c).simplified();
    // The language is loaded before the text is built, because the comma comes from it. The order
    // also leaves English loaded at the end.
    S::load(l10n::AppLocale::fromName(QStringLiteral("zh_CN")));
    const QString zh = card_item_paint::spokenText(c);
    S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
    const QString en = card_item_paint::spokenText(c);
    // The info line is built again under English, and its runs of spaces are reduced to one, as
    // the spoken text has them.
    EXPECT_EQ(en, QStringLiteral("招商银行, ") + card_item_paint::infoLine(c).simplified() +
                      QStringLiteral(", 6222 0000 1234"));
    EXPECT_TRUE(zh.startsWith(QStringLiteral("招商银行，"))) << zh.toStdString();
    // A comma with a space is the English joint, so finding one would mean that some part of the
    // Chinese sentence was joined the wrong way.
    EXPECT_FALSE(zh.contains(QStringLiteral(", "))) << zh.toStdString();
    EXPECT_FALSE(info.isEmpty());
}
