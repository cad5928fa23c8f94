/*
 * Tests the app bar, its actions and the app's buttons by laying them out, sending them mouse and
 * key events and comparing sizes, texts and colours. BarPage builds a page with a bar above long
 * lists; gotoPage pushes it, which is what gives the bar a route to go back from, and
 * KitWindow::settle lets layout and navigation finish before the checks. The theme is shared by
 * the whole process, so tests that switch it to dark put white back at the end.
 */
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/zv_process_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace app_bar_button_test_impl {

// A page with a bar on top and, below it, a long list (named when asked).
struct BarPage {
    // Held as plain pointers with no destructor: the tests hand page to gotoPage, and bar and
    // lists belong to it through the layout.
    QWidget* page = new QWidget;
    ZVAppBar* bar = nullptr;
    QListWidget* first = nullptr;
    QListWidget* named = nullptr;

    explicit BarPage(ZVAppBar::Options o, bool withNamed = false) {
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        bar = new ZVAppBar(std::move(o));
        col->addWidget(bar);
        first = longList();
        col->addWidget(first);
        // The named list comes second, so a test can tell choice by name from choice by position.
        if (withNamed) {
            named = longList();
            named->setObjectName(ZVAppBar::kPrimaryScrollName);
            col->addWidget(named);
        }
    }
    // 200 rows overflow the test windows, so there is something to scroll.
    static QListWidget* longList() {
        auto* l = new QListWidget;
        for (int i = 0; i < 200; ++i)
            l->addItem(QString("Row %1").arg(i));
        return l;
    }
    static void toBottom(QListWidget* l) { l->verticalScrollBar()->setValue(l->verticalScrollBar()->maximum()); }
    // A click on the title, where no control is.
    void clickTitle() const { QTest::mouseClick(bar->titleView(), Qt::LeftButton); }
};

// The scroll to the top is animated: waits until it has ended.
void waitForTop(QAbstractScrollArea* a) {
    // Gives up after 100 waits of 50 ms, five seconds, without failing; callers check the value
    // afterwards.
    for (int i = 0; i < 100 && a->verticalScrollBar()->value() != 0; ++i)
        QTest::qWait(50);
}

// The last pixel row is where the divider is drawn, and the middle column keeps clear of the
// sides.
QColor bottomRow(ZVAppBar* bar) {
    const QImage img = bar->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() - 1);
}

} // namespace app_bar_button_test_impl

// The height is 56 with or without the divider, so the line is drawn inside the bar. In the dark
// theme the last row is 121212 with the divider on.
TEST(ZVAppBar, HeightLineAndFillPerTheme) {
    struct Case {
        const char* theme;
        bool withDivider;
        QRgb bottom;
    } cases[] = {
        {"white", true, AppTheme::build(false).dividerColor.rgb()},
        {"white", false, 0xFFFFFFFF},
        {"dblack", true, 0xFF121212},
    };
    for (const Case& c : cases) {
        // Set before the page is built, so these colours come from the first build and not from a
        // later theme change.
        themeProvider().set(c.theme);
        KitWindow win(600, 400);
        app_bar_button_test_impl::BarPage p({.title = QString("Title"), .withDivider = c.withDivider});
        gotoPage(win.root, p.page);
        KitWindow::settle();
        EXPECT_EQ(p.bar->height(), 56) << c.theme;
        EXPECT_EQ(p.bar->sizeHint().height(), 56);
        EXPECT_EQ(app_bar_button_test_impl::bottomRow(p.bar).rgb(), c.bottom)
            << c.theme << " divider " << c.withDivider;
        const QImage img = p.bar->grab().toImage();
        // Two pixels from the top is above the title's text, so only the fill is hit.
        EXPECT_EQ(img.pixelColor(img.width() / 2, 2).rgb(), AppTheme::current().scheme.surface.rgb());
    }
    themeProvider().set("white");
}

TEST(ZVAppBar, ThemeChangeRecoloursAnOpenBar) {
    themeProvider().set("white");
    KitWindow win(600, 400);
    app_bar_button_test_impl::BarPage p({.title = QString("Title")});
    gotoPage(win.root, p.page);
    KitWindow::settle();
    // A copy of the colour from before the change; the same label must give another one
    // afterwards, with no new page built.
    const QColor titleLight = p.bar->titleView()->palette().color(QPalette::WindowText);
    themeProvider().set("dblack");
    KitWindow::settle();
    EXPECT_EQ(app_bar_button_test_impl::bottomRow(p.bar).rgb(), 0xFF121212);
    EXPECT_NE(p.bar->titleView()->palette().color(QPalette::WindowText), titleLight);
    themeProvider().set("white");
}

TEST(ZVAppBar, CloseIconHidesTheLeadingViewAndClosesItsRoute) {
    KitWindow win(600, 400);
    auto* mine = new QLabel("L");
    app_bar_button_test_impl::BarPage p({.leading = mine, .closeIcon = QString("close"), .title = QString("Close me")});
    gotoPage(win.root, p.page);
    KitWindow::settle();
    ASSERT_EQ(win.nav->depth(), 1);
    // closeIcon wins over a given leading view: that view still exists but is hidden, and the
    // close button takes its place.
    EXPECT_FALSE(mine->isVisible());
    auto* close = p.bar->findChild<ZVBarIconButton*>("appBarClose");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), S::of().common_close());
    EXPECT_EQ(close->glyph(), "close");
    QTest::mouseClick(close, Qt::LeftButton);
    KitWindow::settle();
    // Depth 1 before and 0 after shows that the click popped the page's own route.
    EXPECT_EQ(win.nav->depth(), 0);
}

TEST(ZVAppBar, BackArrowOnlyOnAPushedPage) {
    KitWindow win(600, 400);
    auto* rootCol = new QVBoxLayout(win.root);
    auto* rootBar = new ZVAppBar({.title = QString("Root")});
    rootCol->addWidget(rootBar);
    app_bar_button_test_impl::BarPage p({.title = QString("Pushed")});
    gotoPage(win.root, p.page);
    KitWindow::settle();
    // The root page has nothing to go back to, so its bar gets no arrow; the pushed page gets one
    // without asking for it.
    EXPECT_FALSE(rootBar->findChild<ZVBarIconButton*>("appBarBack"));
    auto* back = p.bar->findChild<ZVBarIconButton*>("appBarBack");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->accessibleName(), S::of().a11y_back());
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);

    app_bar_button_test_impl::BarPage off({.automaticallyImplyLeading = false, .title = QString("No arrow")});
    gotoPage(win.root, off.page);
    KitWindow::settle();
    // This page is pushed too, so only the option keeps the arrow away.
    EXPECT_FALSE(off.bar->leadingView());
}

TEST(ZVAppBar, TapScrollsThePrimaryListToTopThenRunsOnTap) {
    const kit::ScopedAnimations animated(true); // onTap is seen to run while the scroll moves
    KitWindow win(600, 500);
    int taps = 0;
    int valueAtTap = -1;
    app_bar_button_test_impl::BarPage p({.title = QString("Scrolls"), .tapScrollToTop = true, .onTap = [&] { ++taps; }},
                                        true);
    gotoPage(win.root, p.page);
    KitWindow::settle();
    app_bar_button_test_impl::BarPage::toBottom(p.first);
    app_bar_button_test_impl::BarPage::toBottom(p.named);
    // A list that already stood at 0 would pass the test without any scroll.
    ASSERT_GT(p.named->verticalScrollBar()->value(), 0);
    const int firstBefore = p.first->verticalScrollBar()->value();
    // Replaces the handler given in the options, since this one reads p, which did not exist yet
    // when they were built. One tap then counts 1 and not 2, so the first handler is gone.
    p.bar->setOnTap([&] {
        ++taps;
        valueAtTap = p.named->verticalScrollBar()->value();
    });
    p.clickTitle();
    EXPECT_EQ(taps, 1);
    EXPECT_GT(valueAtTap, 0); // the scroll had started, not finished, when onTap ran
    app_bar_button_test_impl::waitForTop(p.named);
    EXPECT_EQ(p.named->verticalScrollBar()->value(), 0);
    EXPECT_EQ(p.first->verticalScrollBar()->value(), firstBefore); // the named one wins

    // Without a named one, the page's first scroll area.
    app_bar_button_test_impl::BarPage plain({.title = QString("First"), .tapScrollToTop = true});
    gotoPage(win.root, plain.page);
    KitWindow::settle();
    app_bar_button_test_impl::BarPage::toBottom(plain.first);
    plain.clickTitle();
    app_bar_button_test_impl::waitForTop(plain.first);
    EXPECT_EQ(plain.first->verticalScrollBar()->value(), 0);
}

TEST(ZVAppBar, WithoutHandlerATitleClickDoesNothingAndActionsRunAlone) {
    KitWindow win(600, 500);
    int actions = 0, barTaps = 0;
    app_bar_button_test_impl::BarPage idle({.title = QString("Idle")});
    gotoPage(win.root, idle.page);
    KitWindow::settle();
    app_bar_button_test_impl::BarPage::toBottom(idle.first);
    const int before = idle.first->verticalScrollBar()->value();
    idle.clickTitle();
    // Leaves time for a scroll to begin, had the click started one.
    QTest::qWait(50);
    EXPECT_EQ(idle.first->verticalScrollBar()->value(), before);

    QWidget* action = ZVAppBar::buildSimpleBarAction(nullptr, [&] { ++actions; }, {.title = QString("Save")});
    app_bar_button_test_impl::BarPage withAction(
        {.title = QString("Acts"), .actions = {action}, .onTap = [&] { ++barTaps; }});
    gotoPage(win.root, withAction.page);
    KitWindow::settle();
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    // The action takes the click for itself; it must not reach the bar's own onTap.
    EXPECT_EQ(barTaps, 0);
    withAction.clickTitle();
    EXPECT_EQ(barTaps, 1);
    EXPECT_EQ(actions, 1);
}

TEST(ZVAppBar, NoTitleAtAllIsEmptyAndLongTitlesElide) {
    ZVAppBar none({});
    auto* label = qobject_cast<ElidedLabel*>(none.titleView());
    // Even with no title the bar holds a label, and an empty one, rather than a null title view.
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->fullText().isEmpty());

    QWidget host;
    auto* col = new QVBoxLayout(&host);
    auto* bar = new ZVAppBar({.title = QString("A title far too long to fit the narrow bar it is shown in")});
    col->addWidget(bar);
    host.resize(200, 100);
    host.show();
    KitWindow::settle();
    auto* t = qobject_cast<ElidedLabel*>(bar->titleView());
    EXPECT_TRUE(t->isElided());
    // text is what is shown, cut and ended by the ellipsis U+2026, while fullText holds the whole
    // title.
    EXPECT_TRUE(t->text().endsWith(QChar(0x2026)));
}

TEST(ZVAppBar, ACentredTitleViewSitsInTheMiddleAtItsOwnWidth) {
    for (bool centre : {true, false}) {
        SCOPED_TRACE(centre);
        auto* view = new QLabel("Monthly | Annual");
        view->setFixedWidth(120);
        QWidget host;
        auto* col = new QVBoxLayout(&host);
        col->setContentsMargins(0, 0, 0, 0);
        auto* bar = new ZVAppBar({.titleWidget = view, .centerTitle = centre});
        col->addWidget(bar);
        host.resize(600, 100);
        host.show();
        KitWindow::settle();
        EXPECT_EQ(view->width(), 120);
        const int middle = view->mapTo(bar, view->rect().center()).x();
        // In a bar 600 wide the centre is 300, and 24 either way is allowed. At the left, a view
        // 120 wide has its middle at 60 plus whatever stands before it, which has to stay under
        // 150.
        if (centre)
            EXPECT_NEAR(middle, bar->width() / 2, 24);
        else
            EXPECT_LT(middle, bar->width() / 4);
    }
}

// A centred text title sits over the middle of the bar whether the back button or the actions
// take more room.
TEST(ZVAppBar, ACentredTitleSitsOverTheMiddleOfTheBar) {
    struct Case {
        const char* name;
        int actions;
    };
    // Centring in the free space alone would fail both cases. With spacing left aside, 40 on the
    // left puts the middle at (40 + 480) / 2 = 260, and three actions of 44 move it to (40 + 348)
    // / 2 = 194; the bar's middle is 240, give or take 2.
    const Case cases[] = {{"leading only", 0}, {"leading and three actions", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* leading = new QWidget;
        leading->setFixedSize(40, 40);
        QList<QWidget*> actions;
        for (int i = 0; i < c.actions; ++i) {
            auto* a = new QWidget;
            a->setFixedSize(44, 40);
            actions << a;
        }
        QWidget host;
        auto* col = new QVBoxLayout(&host);
        col->setContentsMargins(0, 0, 0, 0);
        auto* bar = new ZVAppBar(
            {.leading = leading, .title = QString("Hidden Books"), .actions = actions, .centerTitle = true});
        col->addWidget(bar);
        host.resize(480, 100);
        host.show();
        KitWindow::settle();
        QWidget* title = bar->titleView();
        const int middle = title->mapTo(bar, title->rect().center()).x();
        EXPECT_NEAR(middle, bar->width() / 2, 2);
    }
}

TEST(BarAction, IconBeatsAssetAssetIsTintedTextHasNoTooltip) {
    themeProvider().set("white");
    const ThemeData& t = AppTheme::current();
    auto* both = qobject_cast<ZVBarIconButton*>(
        ZVAppBar::buildSimpleBarAction(nullptr, [] {},
                                       {.icon = QString("help_outline"),
                                        .iconAsset = QString("assets/icons/ic_empty_list.svg"),
                                        .tooltips = QString("About")}));
    ASSERT_TRUE(both);
    // With both given the glyph is used and the asset is not even kept.
    EXPECT_EQ(both->glyph(), "help_outline");
    EXPECT_TRUE(both->asset().isEmpty());
    EXPECT_EQ(both->toolTip(), "About");
    EXPECT_EQ(both->accessibleName(), "About");
    EXPECT_EQ(both->shownColor(), t.appBarToolbarText.color);

    const QColor tint(0xFF25B87A);
    auto* asset = qobject_cast<ZVBarIconButton*>(ZVAppBar::buildSimpleBarAction(
        nullptr, [] {}, {.iconAsset = QString("assets/icons/ic_empty_list.svg"), .iconColor = tint}));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->iconSize(), 24);
    const QImage img = asset->grab().toImage();
    int tinted = 0, other = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Half-covered edge pixels are partly transparent and blend, so just the nearly opaque
            // ones are compared.
            if (c.alpha() < 250) continue;
            if (c.rgb() != tint.rgb()) {
                ++other;
                continue;
            }
            ++tinted;
            // Only inside the 24 x 24 box in the middle of the 40 px tap area.
            EXPECT_TRUE(QRect(8, 8, 24, 24).contains(x, y)) << x << "," << y;
        }
    // Without this an icon that drew nothing would pass, as the loop would find no pixel to object
    // to.
    EXPECT_GT(tinted, 20);

    int taps = 0;
    auto* text = qobject_cast<ZVBarTextButton*>(
        ZVAppBar::buildSimpleBarAction(nullptr, [&] { ++taps; }, {.title = QString("Done"), .tooltips = QString("x")}));
    ASSERT_TRUE(text);
    // A text action shows its title already, so the given tooltip is dropped and the title is the
    // accessible name.
    EXPECT_TRUE(text->toolTip().isEmpty());
    EXPECT_EQ(text->accessibleName(), "Done");
    EXPECT_EQ(text->shownStyle().color, t.appBarToolbarText.color);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Space);
    EXPECT_EQ(taps, 1);

    auto* high = qobject_cast<ZVBarTextButton*>(
        ZVAppBar::buildSimpleBarAction(nullptr, [] {}, {.highLight = true, .title = QString("Done")}));
    // highLight swaps the toolbar text colour for the scheme's secondary, for text and icon
    // actions alike.
    EXPECT_EQ(high->shownStyle().color, t.scheme.secondary);
    auto* highIcon = qobject_cast<ZVBarIconButton*>(
        ZVAppBar::buildSimpleBarAction(nullptr, [] {}, {.highLight = true, .icon = QString("refresh")}));
    EXPECT_EQ(highIcon->shownColor(), t.scheme.secondary);
    // Built with no parent and never put in a bar, so the test has to delete them. The list type
    // is spelled out because the pointers are of two classes.
    for (QWidget* w : std::initializer_list<QWidget*>{both, asset, text, high, highIcon})
        delete w;
}

TEST(ProcessButtonTest, LoadingShowsTheIndicatorKeepsTheHeightAndIgnoresPresses) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    int calls = 0;
    auto* b = new ProcessButton("Start Login", [&] { ++calls; }, {.loading = true});
    col->addWidget(b);
    host.resize(360, 120);
    host.show();
    KitWindow::settle();
    EXPECT_TRUE(b->indicator()->isVisible());
    EXPECT_FALSE(b->label()->isVisible());
    EXPECT_EQ(b->height(), 36);
    EXPECT_GT(b->width(), 300); // full width
    // The button stays enabled while busy, so it is the button's own check that stops the mouse,
    // Space and Return, and not Qt's disabled state.
    EXPECT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(calls, 0);

    b->setLoading(false);
    KitWindow::settle();
    EXPECT_FALSE(b->indicator()->isVisible());
    EXPECT_TRUE(b->label()->isVisible());
    // Same height in both states, so the page does not jump when loading ends.
    EXPECT_EQ(b->height(), 36);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b->accessibleName(), "Start Login");
    EXPECT_EQ(b->shownFill(), AppTheme::current().scheme.secondary);
    EXPECT_EQ(b->shownText(), AppTheme::current().scheme.onSecondary);
}

TEST(ProcessButtonTest, TheShareDoneShowsBesideTheSpinnerUntilTheBusyStateEnds) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    auto* b = new ProcessButton("Start Export", [] {});
    col->addWidget(b);
    host.resize(360, 120);
    host.show();
    b->setShare(0.5);
    EXPECT_FALSE(b->share()) << "no share while idle";
    b->setLoading(true);
    b->setShare(0.426);
    KitWindow::settle();
    EXPECT_TRUE(b->indicator()->isVisible());
    EXPECT_TRUE(b->label()->isVisible());
    // The share is cut, not rounded: 0.426 is 42.6 percent and shows as 42%. Above 1 it is held at
    // 100%.
    EXPECT_EQ(b->label()->text(), "42%");
    EXPECT_EQ(b->accessibleName(), "Start Export");
    b->setShare(1.5);
    EXPECT_EQ(b->label()->text(), "100%");
    // Ending the busy state also clears the share, so the next one begins with the spinner alone.
    b->setLoading(false);
    KitWindow::settle();
    EXPECT_FALSE(b->share());
    EXPECT_FALSE(b->indicator()->isVisible());
    EXPECT_EQ(b->label()->text(), "Start Export");
    b->setLoading(true);
    EXPECT_FALSE(b->label()->isVisible()) << "a new busy state starts without a share";
}

TEST(ProcessButtonTest, TheSpinnerIsDrawnInTheButtonsTextColour) {
    themeProvider().set("white");
    const ThemeData& t = AppTheme::current();
    // If these two were equal, a spinner in the hint colour would go unnoticed.
    ASSERT_NE(t.scheme.onSecondary, t.hintColor);
    struct Case {
        ProcessButton::Options o;
        QColor want;
    } cases[] = {
        {{.loading = true}, t.scheme.onSecondary},
        {{.bgColor = t.scheme.error, .loading = true, .textColor = QColor(0xFF112233)}, QColor(0xFF112233)},
    };
    for (const Case& c : cases) {
        ProcessButton b(
            "Start Login", [] {}, c.o);
        // The colour is known before the button is ever shown, and follows textColor when one is
        // given.
        auto* spinner = b.indicator()->findChild<ActivityIndicator*>();
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(spinner->shownColor(), c.want);
        EXPECT_EQ(spinner->shownColor(), b.shownText());
    }
}

TEST(ColoredButtons, SizesFontsAndTints) {
    themeProvider().set("white");
    const ThemeData& t = AppTheme::current();
    QColor secondary15 = t.scheme.secondary, error15 = t.scheme.error;
    // Fills are the text's own colour at 15 percent opacity. Colours are compared exactly, alpha
    // included, so the expected ones are made with that same alpha.
    secondary15.setAlphaF(0.15f);
    error15.setAlphaF(0.15f);
    // small returns a button with no parent, so the test owns it.
    std::unique_ptr<ZVSecondaryButton> small(ZVSecondaryButton::small("Ok", [] {}));
    std::unique_ptr<ZVAlertButton> smallAlert(ZVAlertButton::small("Delete", [] {}));
    ZVSecondaryButton plain("Continue", [] {});
    ZVAlertButton alert("Remove", [] {});
    struct Case {
        ZVPushButtonBase* b;
        QSize atLeast;
        int px;
        QColor fill, text;
    } cases[] = {
        {small.get(), {56, 28}, 12, secondary15, t.scheme.secondary},
        {smallAlert.get(), {56, 28}, 12, error15, t.scheme.error},
        {&plain, {64, 36}, 14, secondary15, t.scheme.secondary},
        {&alert, {64, 36}, 14, error15, t.scheme.error},
    };
    for (const Case& c : cases) {
        // With no layout around them the buttons take their size from adjustSize, so the minimum
        // sizes can be checked without showing a window.
        c.b->adjustSize();
        EXPECT_GE(c.b->width(), c.atLeast.width()) << c.b->title().toStdString();
        EXPECT_GE(c.b->height(), c.atLeast.height()) << c.b->title().toStdString();
        EXPECT_EQ(c.b->label()->font().pixelSize(), c.px) << c.b->title().toStdString();
        EXPECT_EQ(c.b->shownFill(), c.fill);
        EXPECT_EQ(c.b->shownText(), c.text);
        EXPECT_EQ(c.b->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(c.b->accessibleName(), c.b->title());
    }
    EXPECT_EQ(small->sizeHint(), QSize(56, 28)); // a short title stays at the minimum

    // No action: disabled, so no focus and no click.
    ZVSecondaryButton none("Nothing", {});
    // An empty callback disables the button and changes its text colour; giving one later enables
    // it again.
    EXPECT_FALSE(none.isEnabled());
    EXPECT_NE(none.shownText(), t.scheme.secondary);
    int runs = 0;
    none.setOnTap([&] { ++runs; });
    EXPECT_TRUE(none.isEnabled());
    none.show();
    QTest::mouseClick(&none, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST(ColoredButtons, EnterAndSpacePressAndThemeRecolours) {
    themeProvider().set("white");
    int runs = 0;
    ZVButtonCommon common({.text = "Add", .icon = "add", .onPressed = [&] { ++runs; }});
    common.show();
    common.setFocus();
    // Key_Space and the keypad's Key_Enter each press once, hence 2.
    QTest::keyClick(&common, Qt::Key_Space);
    QTest::keyClick(&common, Qt::Key_Enter);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(common.shownFill(), AppTheme::current().scheme.secondary);
    ZVButtonCommon custom(
        {.text = "Own", .onPressed = [] {}, .textColor = QColor(Qt::black), .backgroundColor = QColor(Qt::yellow)});
    // Colours given in the options win over the theme's.
    EXPECT_EQ(custom.shownFill(), QColor(Qt::yellow));
    EXPECT_EQ(custom.shownText(), QColor(Qt::black));
    EXPECT_FALSE(ZVButtonCommon({.text = "Off"}).isEnabled());

    KitWindow win(400, 300);
    auto* alert = new ZVAlertButton("Remove", [] {});
    auto* col = new QVBoxLayout(win.root);
    col->addWidget(alert, 0, Qt::AlignLeft);
    KitWindow::settle();
    const auto shown = [&] {
        // Grabs the window and not the button: the fill is translucent, so what is seen is its mix
        // with the page. Three pixels in at half height lies on the fill, left of the text.
        return win.window->grab().toImage().pixelColor(alert->mapTo(win.window.get(), QPoint(3, alert->height() / 2)));
    };
    const QColor light = shown();
    themeProvider().set("dblack");
    KitWindow::settle();
    const QColor dark = shown();
    EXPECT_NE(light, dark);
    themeProvider().set("white");
}

TEST(AppThemeBuilders, BuildAppBarAndListTitle) {
    KitWindow win(600, 400);
    int taps = 0;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    ZVAppBar* bar = app_theme::buildAppBar("Built", {.onTap = [&] { ++taps; }, .withDivider = false});
    col->addWidget(bar);
    // A null value still gives a value label, with empty text.
    QWidget* noValue = app_theme::buildListTitle("Currency", std::nullopt, {.onTap = [&] { ++taps; }});
    QWidget* valued = app_theme::buildListTitle("Book", QString("Daily"));
    col->addWidget(noValue);
    col->addWidget(valued);
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_FALSE(bar->showsDivider());
    EXPECT_TRUE(bar->findChild<ZVBarIconButton*>("appBarBack")); // automatic back arrow
    EXPECT_EQ(qobject_cast<ElidedLabel*>(bar->titleView())->fullText(), "Built");
    QTest::mouseClick(bar->titleView(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    auto* empty = noValue->findChild<QLabel*>("listTitleValue");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "");
    EXPECT_EQ(valued->findChild<QLabel*>("listTitleValue")->text(), "Daily");
    EXPECT_EQ(valued->findChild<QLabel*>("listTitleValue")->font().pixelSize(), 14);
    // The row with onTap takes focus and the one without does not, so Tab passes by a row that
    // does nothing.
    EXPECT_EQ(noValue->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(valued->focusPolicy(), Qt::NoFocus);
    noValue->setFocus();
    QTest::keyClick(noValue, Qt::Key_Return);
    // taps is shared with the bar above, so the row's press takes it from 1 to 2.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(noValue->layout()->contentsMargins(), QMargins(12, 0, 12, 0));
}
