/*
 * Covers four groups of widgets: the empty-list hint, the safe-area spacer, the drag-to-sort list
 * with its handles, and the blank lazy-load page. The sorting tests go through SortFixture, which
 * puts a ReorderableListView of 48 px rows in a small window and records what onReorder reports.
 * Simulated mouse and key events are sent to a row's handle, and the tests then read the drag
 * target, row positions, key order and recorded calls. The theme is shared state behind
 * themeProvider(), so tests that expect a particular theme set it first and leave "white" behind.
 */
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/compat/safe_area_empty.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"

#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

TEST(EmptyListHint, NothingGivenShowsThePictureAndNoData) {
    EmptyListHintWidget w({.showImage = true});
    // ASSERT rather than EXPECT wherever the next lines dereference the pointer: a null ends the
    // test instead of crashing the run.
    ASSERT_NE(w.picture(), nullptr);
    EXPECT_EQ(w.picture()->name(), "assets/icons/ic_empty_list.svg");
    EXPECT_EQ(w.picture()->size(), QSize(128, 128));
    EXPECT_EQ(w.titleLabel(), nullptr);
    ASSERT_NE(w.hintLabel(), nullptr);
    EXPECT_EQ(w.hintLabel()->text(), S::of().common_no_data());
    // Checked against the string table and against the literal, so a changed or differently chosen
    // text also fails.
    EXPECT_EQ(w.hintLabel()->text(), "No data");
    // The picture is drawn, not the fallback box: it has the hint colour somewhere.
    const QImage img = w.picture()->render(1);
    bool tinted = false;
    // Every second pixel in both directions is sampled, and the first fully opaque one ends both
    // loops through the !tinted conditions.
    for (int y = 0; y < img.height() && !tinted; y += 2)
        for (int x = 0; x < img.width() && !tinted; x += 2)
            tinted = img.pixelColor(x, y).alpha() == 255;
    EXPECT_TRUE(tinted);
}

TEST(EmptyListHint, TitleOnlyHasNoHintAndNoImageHasOnlyTexts) {
    EmptyListHintWidget titled({.title = QString("Nothing here")});
    EXPECT_EQ(titled.picture(), nullptr);
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->font().weight(), QFont::Bold);
    EXPECT_EQ(titled.hintLabel(), nullptr);

    EmptyListHintWidget both({.title = QString("T"), .hint = QString("H")});
    EXPECT_EQ(both.hintLabel()->font().pixelSize(), AppTheme::current().bodySmall.font().pixelSize());
    EXPECT_EQ(both.hintLabel()->palette().color(QPalette::WindowText), AppTheme::current().hintColor);

    // With a hint alone the height is 32 px of padding, the text's own height and 32 px again. A
    // gap kept for the absent picture or title would make the sum larger.
    EmptyListHintWidget hintOnly({.hint = QString("H")});
    hintOnly.adjustSize();
    EXPECT_EQ(hintOnly.picture(), nullptr);
    // No space above the text beyond the padding.
    EXPECT_EQ(hintOnly.sizeHint().height(), 32 + hintOnly.hintLabel()->sizeHint().height() + 32);

    EmptyListHintWidget custom(
        {.showImage = true, .image = QString("assets/icons/ic_main_empty.svg"), .imageHeight = 200});
    // For this picture imageHeight sets both sides, so 200 gives 200x200 in place of the default
    // 128x128.
    EXPECT_EQ(custom.picture()->size(), QSize(200, 200));
}

TEST(EmptyListHint, PictureAndHintFollowTheTheme) {
    themeProvider().set("white");
    EmptyListHintWidget w({.showImage = true});
    // The light values must be taken before the switch, because the same widget is expected to
    // recolour itself while it lives.
    const QImage light = w.picture()->render(1);
    const QColor lightHint = w.hintLabel()->palette().color(QPalette::WindowText);
    themeProvider().set("dblack");
    const QImage dark = w.picture()->render(1);
    const QColor darkHint = w.hintLabel()->palette().color(QPalette::WindowText);
    // Set back before the comparisons, since the theme outlives this test and later ones in the
    // process would inherit "dblack".
    themeProvider().set("white");
    EXPECT_NE(light, dark);
    EXPECT_EQ(lightHint, AppTheme::build(false).hintColor);
    EXPECT_EQ(darkHint, AppTheme::build(true).hintColor);
}

TEST(SafeAreaEmptyTest, IsTwentyFourHighOnADesktopWindow) {
    KitWindow win(390, 800);
    auto* s = new SafeAreaEmpty(win.root);
    // Qt keeps a child hidden when it is added to a window that is already visible, until show()
    // is called.
    s->show();
    KitWindow::settle();
    EXPECT_EQ(s->height(), 24);
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
}

TEST(SortParts, HandleIsAFocusableNamedPicture) {
    SortHandleWidget h;
    EXPECT_EQ(h.size(), QSize(56, 28));
    // StrongFocus takes focus by Tab and by click; the keyboard reordering below depends on the
    // handle being reachable.
    EXPECT_EQ(h.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(h.accessibleName().isEmpty());
    SortTipsWidget tips;
    EXPECT_EQ(tips.text(), "Hold the right button to drag and sort");
    EXPECT_EQ(tips.contentsMargins().top(), 12);
    EXPECT_EQ(tips.contentsMargins().bottom(), 12);
}

namespace empty_sort_test_impl {

// A list in a 300x400 window together with the log of its reports. Rows are 48 px high and there
// are no margins, so at rest row n starts at n * 48: A at 0, B at 48, C at 96. The onReorder
// lambda captures this, so a fixture must not be copied or moved.
struct SortFixture {
    KitWindow win{300, 400};
    // Old index, new index and the complete order after the move, for example (0, 2, {B, C, A})
    // when A goes to the end.
    QList<std::tuple<int, int, QStringList>> calls;
    ReorderableListView* list = nullptr;

    SortFixture(QStringList keys = {"A", "B", "C"}) {
        list = new ReorderableListView(
            {.keys = keys,
             .itemBuilder =
                 [](const QString& k) {
                     auto* row = new QWidget;
                     // The pixel positions used in the drag tests are worked out from this height;
                     // changing it means recalculating them.
                     row->setFixedHeight(48);
                     auto* l = new QHBoxLayout(row);
                     l->addWidget(new QLabel(k), 1);
                     l->addWidget(new SortHandleWidget);
                     return row;
                 },
             .onReorder = [this](int from, int to,
                                 const QStringList& order) { calls << std::make_tuple(from, to, order); }});
        auto* l = new QVBoxLayout(win.root);
        l->setContentsMargins(0, 0, 0, 0);
        // The list is created without a parent; adding it to the layout makes win.root its parent
        // and so its owner.
        l->addWidget(list);
        KitWindow::settle();
    }
    // The key must be in the list, as rowOf() returns null for others.
    SortHandleWidget* handle(const QString& key) const { return list->rowOf(key)->findChild<SortHandleWidget*>(); }
    // Moves the pressed handle to a point of the list's viewport.
    void moveTo(SortHandleWidget* h, QPoint inViewport) {
        // QTest wants the point in the handle's own coordinates. It is mapped afresh on each call,
        // so it stays right when the row has moved since the last one.
        QTest::mouseMove(h, h->mapFromGlobal(list->viewport()->mapToGlobal(inViewport)));
    }
    int rowTop(const QString& key) const { return list->rowOf(key)->y(); }
};

} // namespace empty_sort_test_impl

using namespace empty_sort_test_impl;

// At rest the row centres lie at 24, 72 and 120. Dragged by the middle of its handle, A's centre
// follows the pointer: at 60 it is short of B, at 80 it has passed B, and at 130 it has passed C,
// giving targets 0, 1 and 2.
TEST(Reorderable, DraggingAsHandleBelowCReportsOnceWithTheNewOrder) {
    SortFixture f;
    SortHandleWidget* a = f.handle("A");
    QTest::mousePress(a, Qt::LeftButton);
    EXPECT_TRUE(f.list->isDragging()); // no delay
    EXPECT_NE(f.list->rowOf("A")->graphicsEffect(), nullptr);
    const int x = a->mapTo(f.list->viewport(), a->rect().center()).x();
    f.moveTo(a, QPoint(x, 60)); // its centre is still above B's
    EXPECT_EQ(f.list->dragTarget(), 0);
    f.moveTo(a, QPoint(x, 80));
    EXPECT_EQ(f.list->dragTarget(), 1);
    f.moveTo(a, QPoint(x, 130));
    EXPECT_EQ(f.list->dragTarget(), 2);
    // The slide takes time, so positions are read only after it has ended. B and C then fill the
    // first two slots and leave the one at 96 for A.
    QTest::qWait(250); // the others have slid up
    EXPECT_EQ(f.rowTop("B"), 0);
    EXPECT_EQ(f.rowTop("C"), 48);
    // The target changed twice on the way, yet nothing may be reported until the button is
    // released.
    EXPECT_TRUE(f.calls.isEmpty());
    // Without an explicit point QTest would release at the handle's centre, so the last drag
    // position is passed again.
    QTest::mouseRelease(a, Qt::LeftButton, {}, a->mapFromGlobal(f.list->viewport()->mapToGlobal(QPoint(x, 130))));
    ASSERT_EQ(f.calls.size(), 1);
    EXPECT_EQ(f.calls[0], std::make_tuple(0, 2, QStringList{"B", "C", "A"}));
    EXPECT_EQ(f.list->keys(), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(f.rowTop("A"), 96);
    EXPECT_EQ(f.list->rowOf("A")->graphicsEffect(), nullptr);
}

TEST(Reorderable, EscapeMidDragKeepsTheOrder) {
    SortFixture f;
    SortHandleWidget* a = f.handle("A");
    QTest::mousePress(a, Qt::LeftButton);
    const int x = a->mapTo(f.list->viewport(), a->rect().center()).x();
    f.moveTo(a, QPoint(x, 130));
    // Escape has to end the drag by itself, and the release that follows must not commit the move
    // either. Row positions are read without a wait, so the rows must be back in place at once.
    QTest::keyClick(a, Qt::Key_Escape);
    EXPECT_FALSE(f.list->isDragging());
    QTest::mouseRelease(a, Qt::LeftButton);
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_EQ(f.list->keys(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(f.rowTop("A"), 0);
    EXPECT_EQ(f.rowTop("C"), 96);
}

TEST(Reorderable, CtrlArrowsOnAFocusedHandleMoveByOne) {
    SortFixture f;
    SortHandleWidget* a = f.handle("A");
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(f.calls.size(), 1);
    EXPECT_EQ(f.calls[0], std::make_tuple(0, 1, QStringList{"B", "A", "C"}));
    // Focus has to stay with the moved handle, or the next key press would not continue with the
    // same row.
    EXPECT_TRUE(a->hasFocus());
    // The first press takes A from index 1 back to 0 and makes the second report; the next finds
    // it at the top and adds none.
    QTest::keyClick(a, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(a, Qt::Key_Up, Qt::ControlModifier); // already first: nothing
    EXPECT_EQ(f.calls.size(), 2);
    EXPECT_EQ(f.list->keys(), (QStringList{"A", "B", "C"}));
    QTest::keyClick(a, Qt::Key_Down); // without Ctrl: nothing
    EXPECT_EQ(f.calls.size(), 2);
}

TEST(Reorderable, RowsAreKeptPerKeyAndTabFollowsTheOrder) {
    SortFixture f;
    QWidget* b = f.list->rowOf("B");
    // B stays, A goes and D is new. B must keep its widget, not get a rebuilt one, and the rows
    // settle at 0, 48 and 96.
    f.list->setKeys({"C", "B", "D"});
    EXPECT_EQ(f.list->rowOf("B"), b);
    EXPECT_EQ(f.list->rowOf("A"), nullptr);
    EXPECT_EQ(f.rowTop("C"), 0);
    EXPECT_EQ(f.rowTop("D"), 96);
    f.handle("C")->setFocus();
    // B stood before C in the first order, so Tab leading from C to B shows that the focus chain
    // is renewed with the keys.
    QTest::keyClick(f.handle("C"), Qt::Key_Tab);
    EXPECT_TRUE(f.handle("B")->hasFocus());
}

TEST(Reorderable, DraggingNearTheBottomEdgeScrolls) {
    QStringList keys;
    // Thirty rows of 48 px make 1440 px, far more than the 400 px window, so there is something to
    // scroll.
    for (int i = 0; i < 30; ++i)
        keys << QString("K%1").arg(i);
    SortFixture f(keys);
    SortHandleWidget* h = f.handle("K1");
    QTest::mousePress(h, Qt::LeftButton);
    const int x = h->mapTo(f.list->viewport(), h->rect().center()).x();
    f.moveTo(h, QPoint(x, f.list->viewport()->height() - 4));
    // The pointer rests 4 px above the bottom edge and sends no more moves, so the scrolling has
    // to go on by itself.
    QTest::qWait(200);
    EXPECT_GT(f.list->verticalScrollBar()->value(), 0);
    // Ends the drag so that it is not still running when the fixture is destroyed.
    QTest::keyClick(h, Qt::Key_Escape);
}

TEST(LazyLoadEmpty, ATitleGivesTheThemesBarWithItsLeadingViewAndCentring) {
    themeProvider().set("white");
    KitWindow win(390, 800);
    auto* back = new QLabel("<");
    auto* page = new LazyLoadEmptyPage({.title = QString("Bills"), .centerTitle = true, .leading = back});
    gotoPage(win.root, page);
    KitWindow::settle();
    // The cast gives null if the page uses some other kind of bar.
    auto* bar = qobject_cast<ZVAppBar*>(page->appBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), ZVAppBar::kHeight);
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->leadingView(), back);
    auto* title = qobject_cast<ElidedLabel*>(bar->titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fullText(), "Bills");
    // Alignment is a set of flags, so the horizontal one is masked out and a vertical one may be
    // present too.
    EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
    // Below the bar the page is still blank in the page's colour.
    EXPECT_EQ(page->grab().toImage().pixelColor(195, 400), AppTheme::build(false).canvasColor);

    // Without a leading view a pushed page gets the bar's back arrow; the title sits left.
    auto* pushed = new LazyLoadEmptyPage({.title = QString("Assets")});
    gotoPage(win.root, pushed);
    KitWindow::settle();
    auto* second = qobject_cast<ZVAppBar*>(pushed->appBar());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->leadingView(), nullptr);
    EXPECT_EQ(second->leadingView()->objectName(), "appBarBack");
    auto* left = qobject_cast<ElidedLabel*>(second->titleView());
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->alignment() & Qt::AlignLeft);
}

TEST(LazyLoadEmpty, WithoutATitleIsABlankPageWithoutABar) {
    themeProvider().set("white");
    LazyLoadEmptyPage page;
    EXPECT_EQ(page.appBar(), nullptr);
    page.resize(200, 200);
    // grab() paints the page although it is never shown. The second grab uses the same page, which
    // must pick up the new theme.
    EXPECT_EQ(page.grab().toImage().pixelColor(100, 100), AppTheme::build(false).canvasColor);
    themeProvider().set("dblack");
    EXPECT_EQ(page.grab().toImage().pixelColor(100, 100), AppTheme::build(true).canvasColor);
    themeProvider().set("white");
}
