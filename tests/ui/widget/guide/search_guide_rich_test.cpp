/*
 * Covers three small widgets in a test window: a list search box, a page guide that can be closed
 * for good, and a label built from a template with tappable pieces. The search box delays searches
 * caused by typing, so those tests either wait until the callback has fired or check that it has
 * not fired yet. The guide keeps its closed state in per-user settings, which makes the current
 * session user part of the test's state. The label is checked both through its generated HTML and
 * by keyboard and mouse.
 */
#include "support/test_env.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/guide/guide_item_dot_widget.h"
#include "ui/widget/guide/zv_page_guide_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/text/rich/rich_text_builder.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace search_guide_rich_test_impl {

// The search callback captures this fixture and the box holds a pointer to the controller, so the
// fixture must not be copied or moved. The layout puts the box under the window's root, which then
// owns it.
struct SearchFixture {
    KitWindow win{390, 800};
    TextEditingController controller;
    QStringList searches;
    SearchWidgetInList* box = nullptr;

    explicit SearchFixture(bool searchOnChange, QString start = {}) {
        // The text is set before the box exists, so tests with a start text see how the box reads
        // a controller that is already filled.
        controller.setText(start);
        box = new SearchWidgetInList({.hint = "Search bills",
                                      .margin = QMargins(12, 12, 12, 12),
                                      .controller = &controller,
                                      .onSearch = [this](const QString& t) { searches << t; },
                                      .searchOnChange = searchOnChange});
        auto* l = new QVBoxLayout(win.root);
        l->addWidget(box);
        l->addStretch(1);
        KitWindow::settle();
    }
};

} // namespace search_guide_rich_test_impl

using namespace search_guide_rich_test_impl;

TEST(SearchInList, TypingWithSearchOnChangeSearchesOnceAfterThePause) {
    SearchFixture f(true);
    f.box->field()->setFocus();
    QTest::keyClicks(f.box->field(), "ab");
    EXPECT_EQ(f.controller.text(), "ab");
    // Two keys were typed and nothing has been searched yet: the search waits for a pause, while
    // the controller and the clear button follow at once.
    EXPECT_TRUE(f.searches.isEmpty());
    EXPECT_TRUE(f.box->clearShown());
    ASSERT_TRUE(testenv::waitUntil([&] { return !f.searches.isEmpty(); }));
    // One entry, not "a" and then "ab": the second key replaced the search that the first had
    // pending.
    EXPECT_EQ(f.searches, QStringList{"ab"});
}

TEST(SearchInList, WithoutSearchOnChangeOnlyReturnSearches) {
    SearchFixture f(false);
    f.box->field()->setFocus();
    QTest::keyClicks(f.box->field(), "tea");
    // A sleep on purpose: typing alone must not search once the pause has passed.
    QTest::qWait(SearchWidgetInList::kSettleMs + 100);
    EXPECT_TRUE(f.searches.isEmpty());
    QTest::keyClick(f.box->field(), Qt::Key_Return);
    // Return does not search within the key event either; the callback comes later from the event
    // loop, hence the wait below.
    EXPECT_TRUE(f.searches.isEmpty());
    ASSERT_TRUE(testenv::waitUntil([&] { return !f.searches.isEmpty(); }));
    EXPECT_EQ(f.searches, QStringList{"tea"});
}

TEST(SearchInList, ClearSearchesTheEmptyTextAtOnceEvenWhenAlreadyEmpty) {
    SearchFixture f(true, " x ");
    EXPECT_TRUE(f.box->clearShown()); // from the start
    // currentText() is trimmed, while the controller keeps " x " as it was given.
    EXPECT_EQ(f.box->currentText(), "x");
    EXPECT_FALSE(f.box->clearButton()->isHidden());
    f.controller.setText(""); // the page empties its controller
    QTest::mouseClick(f.box->clearButton(), Qt::LeftButton);
    // No wait here: clearing skips the pause. It also reports the empty text when the controller
    // was empty already, so the page can always reload its full list.
    EXPECT_EQ(f.searches, QStringList{""});
    EXPECT_FALSE(f.box->clearShown());
    EXPECT_TRUE(f.box->clearButton()->isHidden());

    // Text made only of spaces counts as empty, so there is nothing to clear.
    SearchFixture blank(true, "   ");
    EXPECT_FALSE(blank.box->clearShown());
}

TEST(SearchInList, AnEditWithinThePauseDropsTheEarlierSearch) {
    SearchFixture f(true);
    f.box->field()->setFocus();
    QTest::keyClicks(f.box->field(), "ab");
    QTest::keyClick(f.box->field(), Qt::Key_Backspace);
    // The text goes "ab", "a", "ab". The single search carries the final text, and the earlier
    // pending ones never fire.
    QTest::keyClicks(f.box->field(), "b");
    ASSERT_TRUE(testenv::waitUntil([&] { return !f.searches.isEmpty(); }));
    EXPECT_EQ(f.searches, QStringList{"ab"});
}

TEST(PageGuide, OneLineHasNoDotAndTwoLinesHaveDots) {
    ZVPageGuideWidget one({.title = "Rules", .lines = QStringList{"Only line"}});
    const auto items = one.findChildren<GuideItemDotWidget*>();
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(items[0]->withDot());
    // Plain text format keeps markup characters in a guide line from being read as HTML.
    EXPECT_EQ(items[0]->label()->textFormat(), Qt::PlainText);
    ZVPageGuideWidget two({.title = "Rules", .lines = QStringList{"First", "Second"}});
    for (GuideItemDotWidget* i : two.findChildren<GuideItemDotWidget*>())
        EXPECT_TRUE(i->withDot());
}

TEST(PageGuide, WithoutAKeyThereIsNoCloseAndItIsAlwaysShown) {
    ZVPageGuideWidget g({.title = "Rules", .lines = QStringList{"a"}});
    // Without a settings key there is nowhere to remember that the guide was closed, so no close
    // button is offered.
    EXPECT_EQ(g.closeButton(), nullptr);
    EXPECT_TRUE(g.isShown());
}

TEST(PageGuide, ClosingStoresFalseForThisUserOnly) {
    Session::setUserIdForTest("u1");
    // Removes a value that an earlier run may have left, so the guide starts out shown.
    KV::removeUser("show_budget_guide2");
    {
        KitWindow win(390, 800);
        auto* g = new ZVPageGuideWidget({.title = "Budget rules",
                                         .settingsKey = QString("show_budget_guide2"),
                                         .lines = QStringList{"a", "b"},
                                         .margin = QMargins(12, 12, 12, 0)});
        auto* l = new QVBoxLayout(win.root);
        l->addWidget(g);
        KitWindow::settle();
        ASSERT_NE(g->closeButton(), nullptr);
        EXPECT_EQ(g->closeButton()->accessibleName(), "Close");
        QTest::mouseClick(g->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(g->isShown());
        EXPECT_TRUE(g->card()->isHidden());
        // The height drops to 0 and the widget's own margin goes with it, because no hiddenMargin
        // was given.
        EXPECT_EQ(g->height(), 0);
    }
    // The fallback is true, so reading false proves that a value was really stored.
    EXPECT_FALSE(KV::getUserBool("show_budget_guide2", {.def = true}));
    ZVPageGuideWidget again(
        {.title = "Budget rules", .settingsKey = QString("show_budget_guide2"), .hiddenMargin = QMargins(0, 8, 0, 8)});
    EXPECT_FALSE(again.isShown());
    // A hidden guide still takes up its hiddenMargin: 8 above and 8 below make 16.
    EXPECT_EQ(again.height(), 16);
    // The same key read under another user has no stored value, so the guide is shown again.
    Session::setUserIdForTest("u2");
    ZVPageGuideWidget other({.title = "Budget rules", .settingsKey = QString("show_budget_guide2")});
    EXPECT_TRUE(other.isShown());
    // The session user is global; resetting it keeps later tests from running as "u2".
    Session::setUserIdForTest({});
}

TEST(RichText, PiecesAreEscapedAndTappableOnesRunTheirAction) {
    int taps = 0;
    // The template's $[link] is matched by name twice: in the first map for its action and in the
    // last one for the text to show.
    KitWindow win(390, 800);
    RichTextLabel* l = RichTextBuilder::build(win.root, {{"link", [&] { ++taps; }}}, {}, "Read <b>$[link]</b> now",
                                              {{"link", "the terms"}});
    auto* col = new QVBoxLayout(win.root);
    col->addWidget(l);
    col->addStretch(1);
    KitWindow::settle();
    EXPECT_TRUE(l->wordWrap());
    // Text around the placeholder is escaped too, so <b> in a template shows as characters. The
    // accessible name carries the readable form, without entities.
    EXPECT_TRUE(l->html().contains("&lt;b&gt;"));
    EXPECT_FALSE(l->html().contains("<b>"));
    EXPECT_EQ(l->accessibleName(), "Read <b>the terms</b> now");
    EXPECT_EQ(l->focusPolicy(), Qt::StrongFocus);
    // Tab moves to the link, Enter runs it.
    l->setFocus();
    KitWindow::settle();
    QTest::keyClick(l, Qt::Key_Tab);
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_EQ(taps, 1);
    // A click on the link's text runs it too.
    QLabel probe;
    probe.setFont(l->font());
    // The link starts after the literal characters "Read <b>", so their width in the label's own
    // font plus 8 pixels lands inside it.
    const int x = probe.fontMetrics().horizontalAdvance("Read <b>") + 8;
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(x, l->height() / 2));
    EXPECT_EQ(taps, 2);

    // With no actions there is nothing to reach by keyboard, so the label stays out of the focus
    // order.
    RichTextLabel* plain = RichTextBuilder::build(win.root, {}, {}, "Nothing to tap", {});
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(plain->pieces().size(), 1);
    delete plain;
}

TEST(RichText, StylesColourTheirPieces) {
    // Built without a parent, so the test owns the label and deletes it.
    RichTextLabel* l = RichTextBuilder::build(nullptr, {}, {{"k", TextStyle{QColor(0xFFEB595E), 18.0, 700}}},
                                              "a $[k] b", {{"k", "K"}});
    // The colour's alpha byte is not written: 0xFFEB595E becomes #eb595e, and the size 18.0 is
    // written as 18px.
    EXPECT_TRUE(l->html().contains("color:#eb595e;font-size:18px;font-weight:700;"));
    delete l;
}
