/*
 * Drives the home page in test windows of different widths and checks which form, menu, header
 * card, dialogs and syncs result. The usual path is to register pages or openers, sign in if the
 * case needs it, open the home in a KitWindow, act on it by click, key, resize or event, let the
 * event loop settle and then read the widget tree. Registrations, the account, the providers and
 * the clock live outside the window, so what the page must see while it is built is set before
 * openHome. The lookup helpers skip hidden widgets, since a rebuilt form can leave its old widgets
 * behind for a while.
 */
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/sync/sync_state.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "home_shell_fixture.h"
#include "ui/account/login_page.h"
#include "ui/account/login_tips_widget.h"
#include "ui/base/first_frame.h"
#include "ui/base/toast.h"
#include "ui/home_page/appbar/app_bar_chose_month_widget.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "utils/date_utils.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace home_shell_widgets_test_impl {

// Keys come in the order of the menu's items. Hidden menus are skipped, so a form without a
// visible menu gives an empty list. isVisible() needs every parent shown too, so the window has to
// be on screen before this is called.
QStringList menuKeys(QWidget* root) {
    QStringList out;
    for (auto* side : root->findChildren<BaseLeftSide*>())
        if (side->isVisible())
            for (auto* item : side->items())
                out << item->entry().key;
    return out;
}

// Same walk as menuKeys, narrowed to selected entries. It returns a list and not one key, so a
// comparison with a single-key list also fails when two entries are marked at once.
QStringList selectedKeys(QWidget* root) {
    QStringList out;
    for (auto* side : root->findChildren<BaseLeftSide*>())
        if (side->isVisible())
            for (auto* item : side->items())
                if (item->entry().selected) out << item->entry().key;
    return out;
}

// The one of its kind that is still shown (a rebuilt one may wait for its deletion).
template <class T>
T* shown(QWidget* root) {
    // isVisibleTo(root) looks at the chain from the widget up to root and not at whether root
    // itself is on screen. A widget hidden while it waits for deletion is passed over, and null
    // means that none is left.
    for (T* w : root->findChildren<T*>())
        if (w->isVisibleTo(root)) return w;
    return nullptr;
}

// A null widget records a failure and returns from this helper only; the calling test goes on. The
// settling at the end lets a caller check the outcome on its next line.
void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    KitWindow::settle();
}

// A fake asset page on the phone's asset tab: counts its refreshes.
class FakeAssetPage : public QWidget, public home_routes::HomeAssetList {
public:
    FakeAssetPage() { setObjectName("page_assets"); }
    // The coroutine has no suspension point, so the count is already up when the call returns and
    // no event loop turn is needed.
    QCoro::Task<void> doRefresh(bool) override {
        ++refreshes;
        co_return;
    }
    int refreshes = 0;
};

// Every widget that paints while it lives.
class PaintRecorder : public QObject {
public:
    // Installed on the application, the filter sees the events of widgets created later as well.
    // It has to exist before the window is shown, or the first paints go unrecorded. Qt drops the
    // filter when this object is destroyed.
    PaintRecorder() { qApp->installEventFilter(this); }
    // Returning false passes the event on, so watching does not stop the widget from painting. The
    // entry is added before the widget handles its paint event.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) painted << static_cast<QWidget*>(o);
        return false;
    }
    // Whether `w` or a widget inside it has painted.
    bool paintedWithin(const QWidget* w) const {
        // A QPointer turns null when its widget is deleted, so dead entries are skipped.
        // isAncestorOf() does not count a widget as its own ancestor, hence the separate
        // comparison with w.
        for (const QPointer<QWidget>& p : painted)
            if (p && (p == w || w->isAncestorOf(p))) return true;
        return false;
    }
    // One entry for each paint event, so a widget that paints three times is listed three times.
    QList<QPointer<QWidget>> painted;
};

} // namespace home_shell_widgets_test_impl

using namespace home_shell_widgets_test_impl;

// Walks both sides of each width limit: 499 is the last phone width and 500 the first tablet one,
// 1099 the last tablet width and 1100 the first desktop one. Each case builds its own window, so
// no form is carried over from the case before.
TEST_F(HomeShellTest, TheFormFollowsTheWindowWidth) {
    registerPlainPage("search");
    signIn();
    struct Case {
        int width;
        HomeForms::Form form;
    };
    for (const Case& c : {Case{499, HomeForms::Form::Phone}, Case{500, HomeForms::Form::Tablet},
                          Case{1099, HomeForms::Form::Tablet}, Case{1100, HomeForms::Form::Desktop}}) {
        KitWindow w(c.width, 800);
        HomePage* page = openHome(w);
        ASSERT_TRUE(page->forms()) << c.width;
        EXPECT_EQ(page->forms()->form(), c.form) << c.width;
        const QStringList keys = menuKeys(page);
        if (c.form == HomeForms::Form::Phone) {
            EXPECT_TRUE(page->findChild<HomePageForMobile*>());
            // The phone form has no visible side menu, and the split layout checked below does not
            // apply to it, so the case ends here.
            EXPECT_TRUE(keys.isEmpty());
            continue;
        }
        auto* split = page->findChild<HomeSplitForm*>();
        ASSERT_TRUE(split);
        const bool desktop = c.form == HomeForms::Form::Desktop;
        // The search page is registered for all the cases, yet its menu entry appears on the
        // desktop only. The menu therefore depends on the form as well as on the registration.
        EXPECT_EQ(keys.contains("search"), desktop) << c.width;
        EXPECT_EQ(split->layout()->spacing(), desktop ? 1 : 0) << c.width;
        EXPECT_EQ(page->findChild<PcLeftSide*>()->width(), 160);
    }
}

TEST_F(HomeShellTest, AnEmptyStoredTokenShowsOnlyTheNoticeWhoseButtonSignsOut) {
    for (int width : {390, 800, 1200}) {
        // Has to be repeated in each round, because the click at the end of the previous round
        // signed the user out.
        signIn(true);
        KitWindow w(width, 800);
        HomePage* page = openHome(w);
        EXPECT_TRUE(qobject_cast<TokenRefreshCompatWidget*>(page->content())) << width;
        // With the empty token no forms are built at all; the notice is the page's whole content.
        // They exist only after the button has signed the user out.
        EXPECT_FALSE(page->findChild<HomeForms*>()) << width;
        auto* button = page->content()->findChild<QAbstractButton*>();
        click(button);
        EXPECT_FALSE(AccountManager::instance().isLogin());
        EXPECT_TRUE(qobject_cast<LoginPage*>(w.nav->topContent())) << width;
        EXPECT_TRUE(page->forms()) << width; // signed out: the home again underneath
    }
}

// The program builds the home before it shows the window; the forms chosen when it is shown
// belong in its first frame, not in a later one.
TEST_F(HomeShellTest, TheWindowsFirstFrameHoldsTheDesktopHome) {
    KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    // A plain widget is used here because the order matters: build the page, start the recorder,
    // register the frame callback, and only then show the window.
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new HomePage;
    l->addWidget(page);
    window.resize(1200, 700);
    PaintRecorder recorder;
    bool atFrame = false;
    bool pagePainted = false;
    bool welcomePainted = false;
    // The flags are taken inside the callback, since a check made after the wait could count
    // paints of a later frame. The desktop form is looked up here as well, because it is chosen
    // when the window is shown. If it is missing at that moment, both flags stay false and the
    // test fails.
    first_frame::onFirstFrame(&window, [&] {
        atFrame = true;
        auto* pc = page->findChild<HomePageForPC*>();
        pagePainted = pc && recorder.paintedWithin(pc);
        auto* tips = pc ? pc->findChild<LoginTipsWidget*>() : nullptr;
        welcomePainted = tips && recorder.paintedWithin(tips);
    });
    window.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return atFrame; }));
    EXPECT_TRUE(pagePainted);
    EXPECT_TRUE(welcomePainted);
}

// The selected pane is a key held in leftSideIndexProvider, outside the forms. Menu clicks, the
// book switch event and direct sets all end in that value, and the pane and the marked menu entry
// follow it.
TEST_F(HomeShellTest, TheMenuSwitchesPanesAndKeepsTheKeyAcrossForms) {
    for (const char* k : {"settings", "feedback", "budgets"})
        registerPlainPage(k);
    signIn();
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    EXPECT_EQ(selectedKeys(page), QStringList{"bills"});
    EXPECT_TRUE(page->findChild<HomePageForPC*>());

    click(page->findChild<QWidget*>("leftSide_settings"));
    EXPECT_EQ(home_providers::leftSideIndexProvider().value(), "settings");
    EXPECT_TRUE(page->findChild<QWidget*>("page_settings"));
    EXPECT_EQ(selectedKeys(page), QStringList{"settings"});

    // Switching the book returns the pane to Home.
    send(events::bookSwitch);
    KitWindow::settle();
    EXPECT_EQ(home_providers::leftSideIndexProvider().value(), "bills");

    click(page->findChild<QWidget*>("leftSide_feedback"));
    EXPECT_TRUE(page->findChild<QWidget*>("page_feedback"));
    // The feedback pane opens although no visible menu entry is marked for it, so an empty
    // selection does not mean that no pane is open.
    EXPECT_TRUE(selectedKeys(page).isEmpty());

    // A key that no page is registered for must still give a pane: a plain area in the theme's
    // blue.
    home_providers::leftSideIndexProvider().set("nowhere");
    KitWindow::settle();
    QWidget* blue = page->findChild<QWidget*>("unknownPane");
    ASSERT_TRUE(blue);
    const QImage shot = blue->grab().toImage();
    // The middle is taken from the picture's own size, which differs from the widget's size when
    // the screen has a scale factor.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), AppTheme::color(ColorRole::PlainBlue));

    // The key is set before the resizing. At 390 the desktop form gives way to the phone form, and
    // at 1200 a new desktop form has to find "budgets" in the provider again.
    home_providers::leftSideIndexProvider().set("budgets");
    w.resize(390, 800);
    EXPECT_EQ(page->forms()->form(), HomeForms::Form::Phone);
    w.resize(1200, 700);
    EXPECT_EQ(home_providers::leftSideIndexProvider().value(), "budgets");
    EXPECT_TRUE(page->findChild<QWidget*>("page_budgets"));
    // The rebuilt desktop form shows its menu in a later turn of the event loop.
    EXPECT_TRUE(testenv::waitUntil([page] { return selectedKeys(page) == QStringList{"budgets"}; }))
        << selectedKeys(page).join(QLatin1Char(',')).toStdString();
}

TEST_F(HomeShellTest, SignedOutDesktopHasNoRefreshNoNewBillAndTheWelcomeCard) {
    // With an opener registered, a missing bill entry cannot be the reason for the hidden button
    // checked below; being signed out is what remains.
    RootHooks::setOpenBillEntry([](QObject*, int) {});
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* pc = page->findChild<HomePageForPC*>();
    ASSERT_TRUE(pc);
    // The two buttons differ when signed out: the refresh button does not exist, so the pointer is
    // null, while the new bill button exists and is hidden.
    EXPECT_FALSE(pc->refreshButton());
    EXPECT_FALSE(pc->newBillButton()->isVisible());
    EXPECT_TRUE(pc->body()->findChild<LoginTipsWidget*>());
    EXPECT_FALSE(pc->findChild<BookEntryForPC*>()->isVisible());
    EXPECT_EQ(menuKeys(page), (QStringList{"bills"})); // nothing registered beyond the home
}

// The first window opens without a bill entry and must lack the button; the second opens after the
// registration and must have it. The inner scope destroys the first window before the second is
// made.
TEST_F(HomeShellTest, TryItOutShowsOnlyWhileTheBillEntryCanBeOpened) {
    {
        KitWindow w(1200, 700);
        HomePage* page = openHome(w);
        EXPECT_TRUE(page->findChild<LoginTipsWidget*>());
        EXPECT_FALSE(page->findChild<ZVSecondaryButton*>("loginTipTry"));
    }
    QList<int> opened;
    RootHooks::setOpenBillEntry([&](QObject*, int initType) { opened << initType; });
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* tryIt = page->findChild<ZVSecondaryButton*>("loginTipTry");
    ASSERT_TRUE(tryIt);
    EXPECT_TRUE(tryIt->isVisible());
    EXPECT_EQ(tryIt->title(), S::of().login_tip_try());
    tryIt->click();
    tryIt->setFocus();
    QTest::keyClick(tryIt, Qt::Key_Space);
    // One open comes from click() and one from the Space key, each with type 0, which gives the
    // list {0, 0}. A missing or doubled activation would change its length.
    EXPECT_EQ(opened, (QList<int>{0, 0}));
    EXPECT_FALSE(AccountManager::instance().isLogin());
}

// The opener only counts, so the keyboard and the mouse can be told apart by the total: Return
// brings it to 1 and the click to 2.
TEST_F(HomeShellTest, TheMenuHeaderNamesTheUserTakesFocusAndOpensTheProfile) {
    int profiles = 0;
    home_routes::registerOpener("profile", [&](QWidget*) { ++profiles; });
    {
        // Signed out: an empty area that takes no focus.
        KitWindow w(1200, 700);
        HomePage* page = openHome(w);
        auto* header = page->findChild<LeftSideHeaderPC*>();
        ASSERT_TRUE(header);
        EXPECT_FALSE(header->isTappable());
        EXPECT_EQ(header->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(header->height(), 120);
    }
    signIn();
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* header = page->findChild<LeftSideHeaderPC*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->accessibleName(), QStringLiteral("Ann Example"));
    ASSERT_TRUE(AccountManager::instance().user());
    User user = *AccountManager::instance().user();
    EXPECT_EQ(header->accessibleDescription(), ComposedTexts::registeredDays(user.dayCount()));
    // Only the Tab bit is tested, so a wider policy such as StrongFocus, which contains that bit,
    // passes too.
    EXPECT_NE(header->focusPolicy() & Qt::TabFocus, 0);
    header->setFocus();
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_EQ(profiles, 1);
    click(header);
    EXPECT_EQ(profiles, 2);
}

// One window lives through signed out, signed in and signed out again. Widgets are looked up anew
// through shown() after each change, because a pointer from before may belong to a widget that has
// been replaced.
TEST_F(HomeShellTest, SigningInAndOutRebuildsTheMenuHeaderAndTheWelcomeCard) {
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    ASSERT_TRUE(shown<LeftSideHeaderPC>(page));
    EXPECT_TRUE(shown<LoginTipsWidget>(page));
    EXPECT_FALSE(shown<LeftSideHeaderPC>(page)->isTappable());
    signIn();
    // The fixture's sign-in is followed by the event sent by hand, which tells the open page about
    // the account. The logout further down needs no such event from the test.
    send(events::accountChange, true);
    KitWindow::settle();
    auto* header = shown<LeftSideHeaderPC>(page);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isTappable());
    EXPECT_EQ(header->accessibleName(), QStringLiteral("Ann Example"));
    EXPECT_FALSE(shown<LoginTipsWidget>(page));
    AccountManager::instance().onLogout();
    KitWindow::settle();
    EXPECT_TRUE(shown<LoginTipsWidget>(page));
    ASSERT_TRUE(shown<LeftSideHeaderPC>(page));
    EXPECT_FALSE(shown<LeftSideHeaderPC>(page)->isTappable());
}

// The count of opened entries shows the path: 0 after the first click, when the tips are up, 1
// after Enter confirms them, and 2 after the next click, which goes straight to the entry.
TEST_F(HomeShellTest, TheFirstNewBillTapShowsTheTipsThenTheEntryAndLaterTapsOpenItAtOnce) {
    int opened = 0;
    RootHooks::setOpenBillEntry([&](QObject*, int) { ++opened; });
    signIn();
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* pc = page->findChild<HomePageForPC*>();
    ASSERT_TRUE(pc && pc->newBillButton()->isVisible());
    ASSERT_TRUE(pc->refreshButton());
    click(pc->newBillButton());
    EXPECT_EQ(opened, 0);
    // The mark is already stored while the tips are on screen, before they are confirmed.
    EXPECT_EQ(KV::getSysInt("pc_add_new_date_tip"), 1);
    auto* tip = qobject_cast<ZVDialogReact*>(w.nav->topContent());
    ASSERT_TRUE(tip);
    ASSERT_TRUE(tip->confirmButton());
    EXPECT_EQ(w.window->focusWidget(), tip->confirmButton()) << "the tips start with the focus on Got it";
    w.press(Qt::Key_Return);
    KitWindow::settle();
    EXPECT_EQ(opened, 1) << "Enter presses Got it, and the entry opens";
    // Only the address is compared and the dialog is not touched, since it may have been deleted
    // by now.
    EXPECT_NE(w.nav->topContent(), tip);
    click(pc->newBillButton());
    EXPECT_EQ(opened, 2);
}

TEST_F(HomeShellTest, TheDesktopBookTitleFollowsTheCurrentBook) {
    signIn();
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* entry = page->findChild<BookEntryForPC*>();
    ASSERT_TRUE(entry);
    // The default book's name is remembered and not written out, so the test holds whatever that
    // book is called.
    const QString first = entry->shownName();
    Book trip(501, QString::fromStdString(uid));
    trip.name = QStringLiteral("Trip");
    ASSERT_TRUE(BookManager::instance().switchBook(trip, false));
    KitWindow::settle();
    EXPECT_EQ(entry->shownName(), QStringLiteral("Trip"));
    BookManager::instance().switch2Default();
    KitWindow::settle();
    EXPECT_EQ(entry->shownName(), first);
}

// The page is registered from the start, yet its entry is missing until the stored switch is 1, so
// both conditions are needed. The same open page then has to add the entry and drop it again
// without being rebuilt by the test.
TEST_F(HomeShellTest, TheMenuFollowsTheReimbursementSwitchWhenASignInStoresIt) {
    registerPlainPage("baoxiao");
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    EXPECT_FALSE(menuKeys(page).contains("baoxiao"));
    signIn();
    UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"baoxiaoon", 1}});
    KitWindow::settle();
    // The menu may follow the stored value in a later turn of the event loop, so the test waits
    // for the entry and does not check just once.
    EXPECT_TRUE(testenv::waitUntil([&] { return menuKeys(page).contains("baoxiao"); }))
        << menuKeys(page).join(QLatin1Char(',')).toStdString();
    UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"baoxiaoon", 0}});
    EXPECT_TRUE(testenv::waitUntil([&] { return !menuKeys(page).contains("baoxiao"); })) << "and when it is off";
}

TEST_F(HomeShellTest, SwitchingToABookWithTheSamePeriodStillReloadsOnce) {
    signIn();
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    auto* pc = page->findChild<HomePageForPC*>();
    ASSERT_TRUE(pc);
    // The first load has to be counted before the number is taken, or it could be mistaken for the
    // reload. With one refresh so far, the event must bring the count to exactly 2: the unchanged
    // period may not suppress the reload, and the switch may not cause two.
    ASSERT_TRUE(testenv::waitUntil([&] { return pc->refreshes() >= 1; }));
    const int before = pc->refreshes();
    send(events::bookSwitch);
    KitWindow::settle();
    EXPECT_EQ(pc->refreshes(), before + 1);
}

TEST_F(HomeShellTest, TheHeaderCardFollowsSignInCoverAndPeriod) {
    // The format locale is global to the process, so the last line of the test puts it back. The
    // checks in between are EXPECTs, so a failed one still reaches that line.
    date_utils::setFormatLocale("en_US");
    {
        MainHeaderWidget card(nullptr);
        EXPECT_EQ(card.shownCover(), Book::DEFAULT_COVER());
        EXPECT_FALSE(card.bookPill());
        EXPECT_EQ(card.balanceLabel(), S::of().month_balance());
        EXPECT_EQ(card.balanceText(), "0.00");
    }
    signIn();
    Book book = BookManager::instance().currentBook();
    // With "-" as its cover the book has no picture, so hasImage() is false for the cards built
    // below. The book is stored first because the cards take the cover from the current book.
    book.cover = "-";
    BookManager::instance().updateCurrentBook(book);
    const S& s = S::of();
    struct Case {
        DateFilter period;
        QString balance, income, spend;
    };
    // Each kind of period has its own three labels. For May 2026 the card must use the month
    // texts, for 2026 the annual ones, and without a limit the all-time ones.
    const QList<Case> cases = {
        {DateFilter::newMonthFilter({.month = 5, .year = 2026}), s.month_balance(), s.month_income(), s.month_spend()},
        {DateFilter::newYearFilter(2026), s.annual_balance(), s.annual_income(), s.annual_spend()},
        {DateFilter::newAllFilter(), s.all_default_balance(), s.all_default_income(), s.all_default_spend()},
    };
    for (const Case& c : cases) {
        MainHeaderWidget card(std::make_shared<HomePageDataList>(c.period));
        EXPECT_FALSE(card.hasImage());
        EXPECT_EQ(card.balanceLabel(), c.balance);
        // No bills are loaded, so both sums are zero. The two parts are joined with two spaces.
        EXPECT_EQ(card.lineText(), c.income + ": 0.00  " + c.spend + ": 0.00");
        EXPECT_TRUE(card.bookPill());
        EXPECT_FALSE(card.bookPill()->isEnabled()); // no book list registered: not a button
    }
    MainHeaderWidget card(nullptr);
    const int rebuilds = card.rebuilds();
    Book other;
    // A different id stands for some other book. Its event must leave the card alone, while the
    // event for the card's own book must rebuild it exactly once.
    other.bookid = book.bookid + 7;
    send(events::bookSubmit, other);
    EXPECT_EQ(card.rebuilds(), rebuilds);
    send(events::bookSubmit, book);
    EXPECT_EQ(card.rebuilds(), rebuilds + 1);
    card.setCover(QStringLiteral("https://img.zelvo.invalid/c.jpg"));
    EXPECT_EQ(card.shownCover(), "https://img.zelvo.invalid/c.jpg");
    // The host ends in .invalid and never resolves, so this is true as soon as a cover address is
    // set and does not wait for the picture to arrive.
    EXPECT_TRUE(card.hasImage());
    EXPECT_EQ(card.heightForWidth(347), 140);
    date_utils::setFormatLocale({});
}

// Whether the card can be focused depends on the statistics opener being there when the card is
// made, so the test builds one card before the registration and another after it.
TEST_F(HomeShellTest, ThePressedHeaderCardOpensTheStatisticsOfItsPeriod) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2026});
    {
        // Without the statistics the card takes no focus.
        MainHeaderWidget card(std::make_shared<HomePageDataList>(may));
        ASSERT_TRUE(card.card());
        EXPECT_EQ(card.card()->focusPolicy(), Qt::NoFocus);
    }
    std::optional<DateFilter> opened;
    home_routes::setStatisticsOpener([&](QWidget*, const std::optional<DateFilter>& p) { opened = p; });
    MainHeaderWidget card(std::make_shared<HomePageDataList>(may));
    ASSERT_TRUE(card.card());
    EXPECT_EQ(card.card()->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(card.card(), Qt::Key_Space);
    // Comparing with a filled optional catches two failures at once: an opener that was not called
    // and one that was called without the period.
    EXPECT_EQ(opened, std::optional<DateFilter>(may));
}

// Until the cover picture is there (or when it cannot be had) the card's white texts stand on a
// colour they can be read on.
TEST_F(HomeShellTest, TheHeaderCardKeepsItsTextsReadableWithoutItsPicture) {
    // The theme is global, so it is set back to "white" after the loop.
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        MainHeaderWidget card(nullptr);
        card.setCover(QStringLiteral("https://img.zelvo.invalid/missing.jpg"));
        ASSERT_TRUE(card.hasImage());
        // The card is in no layout here, so nothing else would give it the height that belongs to
        // its width.
        card.resize(347, card.heightForWidth(347));
        const QImage img = card.grab().toImage();
        // Taken 8 pixels in from the right edge at half height, as a sample of the ground behind
        // the texts.
        const QColor behind = img.pixelColor(img.width() - 8, img.height() / 2);
        EXPECT_GE(contrastRatio(AppTheme::color(ColorRole::ImageText), behind), 4.5) << theme;
    }
    themeProvider().set("white");
}

// The asset area needs both a registered page and its switch. The first round has the switch on
// but no page, the second has the page but the switch off, and both must end in the same phone
// layout.
TEST_F(HomeShellTest, PhoneWithoutTheAssetAreaHasTheFabAndTheMonthTitle) {
    RootHooks::setOpenBillEntry([](QObject*, int) {});
    signIn();
    for (bool registered : {false, true}) {
        if (registered) {
            home_routes::registerPage("assets", [](const home_routes::PageArgs&) { return new FakeAssetPage; });
            home_providers::assetSwitchProvider().get(); // made below with the switch off
        }
        KitWindow w(390, 800);
        QObject keeper;
        auto sw = home_providers::assetSwitchProvider().watch(&keeper);
        // Set before openHome, so the page is built with the value of this round.
        sw->set(!registered ? true : false);
        HomePage* page = openHome(w);
        auto* phone = page->findChild<HomePageForMobile*>();
        ASSERT_TRUE(phone);
        EXPECT_FALSE(phone->tabBar());
        ASSERT_TRUE(phone->fab());
        EXPECT_TRUE(phone->fab()->isVisible());
        EXPECT_TRUE(phone->appBar()->findChild<AppBarChoseMonthWidget*>());
    }
}

TEST_F(HomeShellTest, PhoneAssetTabTitleActionsEyeAndMore) {
    RootHooks::setOpenBillEntry([](QObject*, int) {});
    home_routes::registerPage("assets", [](const home_routes::PageArgs&) { return new FakeAssetPage; });
    home_routes::registerOpener("asset_add", [](QWidget*) {});
    signIn();
    KitWindow w(390, 800);
    HomePage* page = openHome(w);
    auto* phone = page->findChild<HomePageForMobile*>();
    ASSERT_TRUE(phone && phone->tabBar());
    // With the asset area present the tab bar takes over and the floating button is not created,
    // the reverse of the layout without assets.
    EXPECT_FALSE(phone->fab());
    click(phone->tabBar()->item(0)); // "Bill" on its own tab: scrolls up, stays
    EXPECT_EQ(phone->tabIndex(), 0);
    click(phone->tabBar()->item(2));
    EXPECT_EQ(phone->tabIndex(), 2);
    EXPECT_TRUE(phone->appBar()->findChild<QWidget*>("assetTitle"));
    EXPECT_TRUE(phone->appBar()->findChild<QWidget*>("homeRefresh"));
    EXPECT_TRUE(phone->appBar()->findChild<QWidget*>("homeAssetAdd"));
    EXPECT_TRUE(phone->appBar()->findChild<QWidget*>("homeMore"));
    EXPECT_FALSE(phone->appBar()->findChild<AppBarChoseMonthWidget*>());

    click(phone->appBar()->findChild<QWidget*>("amountEye"));
    EXPECT_EQ(KV::getSysInt("asset_amount_visible"), 0);
    // Clearing the providers leaves the stored 0 as the source of the next read, so this shows
    // that the hidden state outlasts the value held in memory.
    home_providers::resetForTest();
    EXPECT_FALSE(home_providers::assetAmountVisibleProvider().value());

    // The debt row of More flips and stores the switch for the user.
    phone->_showMoreDialog();
    KitWindow::settle();
    // Without hidden assets and groups registered, the debt row is the first.
    auto options = w.nav->topContent()->findChildren<ZVSimpleDialogOption*>();
    ASSERT_GE(options.size(), 2);
    ZVSimpleDialogOption* debt = options.first();
    click(debt);
    // Only the presence of the key under the user is checked, not which way the switch now stands.
    EXPECT_TRUE(KV::containsUserKey("confu_open_debt_loan"));

    // Switching the asset area off on the asset tab returns to the bills.
    home_providers::assetSwitchProvider().get()->set(false);
    KitWindow::settle();
    // The asset tab was number 2. Once it has gone, the index has to fall back to 0, or it would
    // name a tab that no longer exists.
    EXPECT_EQ(phone->tabIndex(), 0);
    EXPECT_FALSE(phone->tabBar());
    EXPECT_TRUE(phone->appBar()->findChild<AppBarChoseMonthWidget*>());
}

TEST_F(HomeShellTest, PhoneSignedOutHasNoMoreAndAddAsksToSignIn) {
    home_routes::registerPage("assets", [](const home_routes::PageArgs&) { return new FakeAssetPage; });
    // The opener fails the test if it is ever called, so the toast must be the whole result of the
    // tap.
    home_routes::registerOpener("asset_add", [](QWidget*) { ADD_FAILURE() << "opened signed out"; });
    KitWindow w(390, 800);
    HomePage* page = openHome(w);
    auto* phone = page->findChild<HomePageForMobile*>();
    ASSERT_TRUE(phone && phone->tabBar());
    click(phone->tabBar()->item(2));
    EXPECT_FALSE(phone->appBar()->findChild<QWidget*>("homeMore"));
    click(phone->appBar()->findChild<QWidget*>("homeAssetAdd"));
    EXPECT_EQ(Toast::last().text, S::of().login_check_not());
}

TEST_F(HomeShellTest, SyncStartsFromTheHomeWhenDueOrOnSignIn) {
    // The request count runs on through all the windows of this test, so the expected values are
    // 1, 2 and 3. Waiting for the syncer to be idle as well keeps the next step from starting in
    // the middle of a sync.
    auto pulled = [this](int n) {
        return testenv::waitUntil([&] { return requestCount("syncv2/pull") == n && !dataSyncerV2().syncing(); });
    };
    // The last sync time is the server's: the clock is set from it.
    auto afterLastSync = [](qint64 seconds) {
        // Seconds are turned into milliseconds for the clock; afterLastSync(60) puts it one minute
        // past the last sync. It makes sense only after a first sync has given that time.
        Clock::setFixedMs((dataSyncerV2().getLastSyncTimeInSec() + seconds) * 1000);
    };
    // A first start: no sync yet, so one runs after the first frame.
    signIn();
    {
        KitWindow w(1200, 700);
        openHome(w);
        ASSERT_TRUE(pulled(1));
    }
    // A younger last sync: none; signing in: one forced sync.
    afterLastSync(60);
    {
        KitWindow w(1200, 700);
        openHome(w);
        // The absence of a request cannot be waited for as a condition, so the test gives a sync
        // 300 ms to start and then checks that the count is still 1.
        QTest::qWait(300);
        EXPECT_EQ(requestCount("syncv2/pull"), 1);
        send(events::accountChange, true);
        ASSERT_TRUE(pulled(2));
    }
    // Older than the auto-refresh time (six hours in a network peak period, else one): one again.
    afterLastSync(21'601);
    KitWindow w(1200, 700);
    openHome(w);
    ASSERT_TRUE(pulled(3));
}

TEST_F(HomeShellTest, EndToEndSignInSwitchPanesRefreshAndResize) {
    registerPlainPage("settings");
    KitWindow w(1200, 700);
    HomePage* page = openHome(w);
    EXPECT_TRUE(page->findChild<HomePageForPC*>()->body()->findChild<LoginTipsWidget*>());
    signIn();
    // Blocks in a nested event loop until the login work has finished, so this test follows the
    // real path and does not send the account event itself.
    QCoro::waitFor(AccountManager::instance().afterLogin());
    KitWindow::settle();
    // The number of pulls caused by signing in is left open here. The count is read once the
    // syncer is idle and serves as the base for the manual refresh.
    ASSERT_TRUE(testenv::waitUntil([&] { return requestCount("syncv2/pull") >= 1 && !dataSyncerV2().syncing(); }));
    const int pulls = requestCount("syncv2/pull");
    click(page->findChild<QWidget*>("leftSide_settings"));
    EXPECT_TRUE(page->findChild<QWidget*>("page_settings"));
    click(page->findChild<QWidget*>("leftSide_bills"));
    auto* pc = page->findChild<HomePageForPC*>();
    ASSERT_TRUE(pc && pc->refreshButton());
    Clock::advanceMs(60'000);
    // Holds the next pull back for 200 ms, so the sync stays in progress while the button's state
    // is recorded.
    standin.server().failNext({.path = "syncv2/pull", .delayMs = 200});
    // One entry per change of the sync state. The first must be true, which means that the button
    // already spins when the sync reports its start; the check after settling shows that it stops.
    // The connection ends with pc, its context object.
    QList<bool> spins;
    QObject::connect(&syncStateProvider(), &StateNode::changed, pc,
                     [&] { spins << (pc->refreshButton() && pc->refreshButton()->refreshing()); });
    click(pc->refreshButton());
    ASSERT_TRUE(testenv::waitUntil([&] { return requestCount("syncv2/pull") > pulls && !dataSyncerV2().syncing(); }));
    KitWindow::settle();
    ASSERT_FALSE(spins.isEmpty());
    EXPECT_TRUE(spins.first());
    EXPECT_FALSE(pc->refreshButton()->refreshing());
    w.resize(390, 800);
    EXPECT_TRUE(page->findChild<HomePageForMobile*>());
    w.resize(1200, 700);
    EXPECT_TRUE(page->findChild<HomePageForPC*>());
}
