/*
 * Renders four sample pages in each theme and size that forEachForm supplies, saves them as PNG
 * files and fails when the layout check reports something. Each test hands a page builder to
 * shoot, which opens a new window, builds the page, lets it settle, runs the optional hooks around
 * the picture and moves on to the next form. Builders return a new widget on each call and can
 * fill in Hooks when the picture needs a state that only input can produce.
 */
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/compat/safe_area_empty.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/guide/zv_page_guide_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/text/rich/rich_text_builder.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <functional>

namespace kit_b_screenshot_test_impl {

// What a page does once shown (a drag under way), and how it lets go before the window goes.
struct Hooks {
    // Either may stay empty, and shoot tests each before calling it, since calling an empty
    // std::function throws.
    std::function<void()> afterShow, cleanup;
};

QWidget* sortRow(const QString& key) {
    auto* row = new QWidget;
    row->setFixedHeight(metrics::size::row);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(metrics::space::l, 0, 0, 0);
    // The label takes the stretch, which pushes the handle to the right end of the row.
    l->addWidget(new QLabel(key), 1);
    l->addWidget(new SortHandleWidget);
    return row;
}

// Empty states and a sort list, the second row lifted mid-drag.
QWidget* emptyAndSortPage(Hooks* hooks) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* empties = new QHBoxLayout;
    empties->addWidget(new EmptyListHintWidget({.showImage = true}));
    empties->addWidget(
        new EmptyListHintWidget({.title = QString("No bills yet"), .hint = QString("Tap + to add one")}));
    col->addLayout(empties);
    col->addWidget(new SortTipsWidget);
    auto* list = new ReorderableListView(
        {.keys = {"Food", "Transport", "Shopping", "Housing", "Health"}, .itemBuilder = sortRow});
    col->addWidget(list, 1);
    col->addWidget(new SafeAreaEmpty);
    // The handle is looked up before the page is shown, so the list must already have built its
    // rows here. Both hooks capture this raw pointer and may run only while the page exists.
    SortHandleWidget* h = list->rowOf("Transport")->findChild<SortHandleWidget*>();
    hooks->afterShow = [h] {
        QTest::mousePress(h, Qt::LeftButton);
        // The press landed on the handle's centre, so this drags 70 pixels straight down. The
        // button stays down, and the wait keeps events running for 200 ms so the picture shows the
        // row in mid-drag.
        QTest::mouseMove(h, h->rect().center() + QPoint(0, 70));
        QTest::qWait(200);
    };
    hooks->cleanup = [h] { QTest::mouseRelease(h, Qt::LeftButton); };
    return page;
}

// Search boxes (empty, with text and a trailing control), guide cards and a rich paragraph.
QWidget* searchGuidePage(Hooks*) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The page is the parent of both controllers, so they live as long as the search boxes that
    // point to them.
    auto* empty = new TextEditingController(QString(), page);
    auto* typed = new TextEditingController(QString("coffee"), page);
    col->addWidget(
        new SearchWidgetInList({.hint = "Search bills", .margin = QMargins(12, 12, 12, 0), .controller = empty}));
    auto* filter = new QLabel("Filter");
    col->addWidget(new SearchWidgetInList(
        {.hint = "Search bills", .margin = QMargins(12, 12, 12, 0), .controller = typed, .trailing = filter}));
    col->addWidget(new ZVPageGuideWidget({.title = "Budget rules",
                                          .settingsKey = QString("kitb_shot_guide"),
                                          .lines = QStringList{"A budget covers one month and starts on the first day.",
                                                               "Spending of a category counts against its budget."},
                                          .margin = QMargins(12, 12, 12, 0),
                                          .actions = {ActionItem{.text = QString("Got it")}}}));
    col->addWidget(new ZVPageGuideWidget({.title = "Display mode",
                                          .lines = QStringList{"One line, shown without a dot."},
                                          .margin = QMargins(12, 12, 12, 0)}));
    // The word terms has a callback, a style and a value, while name has just a value. The
    // placeholders $[terms] and $[name] match the keys of the last map.
    auto* rich =
        RichTextBuilder::build(page, {{"terms", [] {}}}, {{"terms", TextStyle{QColor(0xFF3792FA), std::nullopt, 700}}},
                               "By going on you agree to the $[terms] and keep <b>$[name]</b> as typed.",
                               {{"terms", "Terms of Service"}, {"name", "your data"}});
    rich->setContentsMargins(12, 12, 12, 0);
    col->addWidget(rich);
    col->addStretch(1);
    return page;
}

// Refresh buttons idle and busy on the bar's colour, selectors, spinners and the add button.
QWidget* controlsPage(Hooks*) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto* bar = new QWidget;
    bar->setObjectName("barStrip");
    bar->setAutoFillBackground(true);
    // The palette is set only inside this callback, which reads the current theme when it runs, so
    // no colour is fixed at build time.
    AppTheme::watch(bar, [bar] {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, AppTheme::current().appBarBackground);
        bar->setPalette(p);
    });
    auto* bl = new QHBoxLayout(bar);
    bl->addWidget(new QLabel("Bills"), 1);
    bl->addWidget(new ZVRefreshAppBarButton({.onRefresh = [] {}}));
    auto* busy = new ZVRefreshAppBarButton({.onRefresh = [] {}});
    // Started before the page is shown, so the picture has one idle and one busy button side by
    // side.
    busy->startRefresh();
    bl->addWidget(busy);
    col->addWidget(bar);
    // On a card, as pages show them.
    auto* card = new QWidget;
    card->setObjectName("selectorCard");
    card->setAutoFillBackground(true);
    AppTheme::watch(card, [card] {
        QPalette p = card->palette();
        p.setColor(QPalette::Window, AppTheme::current().cardColor);
        card->setPalette(p);
    });
    auto* cl = new QVBoxLayout(card);
    cl->addWidget(new SwitchButton<QString>({"Expense", "Income"}, 0, [](int) {}), 0, Qt::AlignHCenter);
    cl->addWidget(new SwitchButton<QString>({"List", "Cards", "Calendar"}, 2, [](int) {}), 0, Qt::AlignHCenter);
    // Index 5 is outside the two items, which gives the picture a selector with nothing selected.
    cl->addWidget(new SwitchButton<QString>({"A", "B"}, 5, [](int) {}), 0, Qt::AlignHCenter);
    col->addWidget(card);
    auto* spin = new QHBoxLayout;
    spin->addWidget(new ActivityIndicator(10));
    spin->addWidget(new ActivityIndicator(10, QColor(0xFFEB595E)));
    spin->addStretch(1);
    spin->addWidget(buildFabButton([] {}, {}, "Add a bill"));
    col->addLayout(spin);
    col->addStretch(1);
    return page;
}

// Builds the page anew for every form, so no widget state carries over from one picture to the
// next.
void shoot(const char* name, const std::function<QWidget*(Hooks*)>& build) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        Hooks hooks;
        gotoPage(win.root, build(&hooks));
        KitWindow::settle();
        if (hooks.afterShow) hooks.afterShow();
        // The second settle lets changes made by the hook reach the screen before the picture is
        // taken.
        KitWindow::settle();
        // For example, kitb_controls in theme white at 390 by 800 ends in
        // kitb_controls_white_390x800.png, so forms do not overwrite each other.
        const QString file = QString("%1/%2_%3_%4x%5.png").arg(dir, name, theme).arg(s.w).arg(s.h);
        // An empty description means the check found nothing to report; on failure the file path
        // tells which form it was.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "") << file.toStdString();
        // Reads the saved file back. A missing or unreadable file gives a null image of size 0 by
        // 0, so this also catches a failed save.
        EXPECT_EQ(QImage(file).size(), QSize(s.w, s.h));
        // Must run before the lambda ends, because win is destroyed there and the hook still uses
        // a widget inside it.
        if (hooks.cleanup) hooks.cleanup();
    });
    // The forms leave their last theme set, so white is restored for the tests that follow.
    themeProvider().set("white");
}

} // namespace kit_b_screenshot_test_impl

TEST(Screenshots, SearchGuideAndRichText) {
    kit_b_screenshot_test_impl::shoot("kitb_search_guide", kit_b_screenshot_test_impl::searchGuidePage);
}

TEST(Screenshots, RefreshSelectorsAndSpinners) {
    kit_b_screenshot_test_impl::shoot("kitb_controls", kit_b_screenshot_test_impl::controlsPage);
}

TEST(Screenshots, EmptyStatesAndSorting) {
    kit_b_screenshot_test_impl::shoot("kitb_empty_sort", kit_b_screenshot_test_impl::emptyAndSortPage);
}

TEST(Screenshots, LazyLoadEmptyPageWithATitle) {
    // This page needs no input before its picture, so the hooks stay empty and a small lambda
    // serves as the builder.
    kit_b_screenshot_test_impl::shoot("kitb_lazy_empty", [](kit_b_screenshot_test_impl::Hooks*) -> QWidget* {
        return new LazyLoadEmptyPage({.title = QString("Bills")});
    });
}
