/*
 * Checks when a display mode chosen in the month picker becomes the book's saved rule. Stepping
 * the mode row changes only what the dialog shows; picking a year or month then saves a changed
 * rule locally and, for a signed-in user, sends it to the server. The fixture creates a book with
 * a given rule, opens the picker on it and reads the rule back from both stores. The tests compare
 * those two readings with the number of config calls made since the dialog opened.
 */
#include "account/account_fixture.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "ui/kit_fixture.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/parts/date/zv_year_month_picker.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace month_picker_display_mode_test {

enum class Finish { pickYear, pickMonth, tapOutside };

// The month picker with its display-mode rows over a book stored locally and on the stand-in.
class DisplayMode : public AccountTest {
protected:
    // The window goes first, so its widgets are gone before the account fixture underneath is
    // taken down. With no window open the reset does nothing.
    void TearDown() override {
        win.reset();
        AccountTest::TearDown();
    }

    // A book with the rule, stored on the stand-in and locally, made the current one; signed in
    // or not.
    void openOn(const std::optional<QString>& rule, bool signedIn) {
        // Signing in comes first even for the signed-out cases, because the book has to be
        // submitted under a user before the session is dropped.
        const std::string uid = server->addUser("ann@example.com", "secret");
        holdSignIn(uid, server->issueToken(uid));
        user = QString::fromStdString(uid);
        auto made = run(BookAPI().submit(
                            user, BookAPI::buildSubmitValues("Home", std::nullopt, std::nullopt, std::nullopt, rule)))
                        .dataAs<Book>();
        ASSERT_TRUE(made);
        book = *made;
        BookDao().update(book);
        BookManager::instance().switchBook(book, false);
        if (!signedIn) {
            // Signed out, the book stays on screen as it was.
            AccountManager::instance().resetForTest();
        }
        // Baseline for sent(): calls made while preparing the book are not counted, just those
        // after the dialog opens.
        sentBefore = count("book/config");
        picked.reset();
        win = std::make_unique<KitWindow>();
        showMonthPicker(win->root, DateFilter::newMonthFilter(), [this](const DateFilter& f) { picked = f; },
                        {.showRangeConfig = true});
        KitWindow::settle();
    }
    ZVYearMonthPicker* picker() const {
        for (auto* p : win->window->findChildren<ZVYearMonthPicker*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // The rows are rebuilt at each step; the old ones go later.
    template <class T>
    T* shown(const char* name) const {
        // Call this only while a picker is open. Hidden matches are skipped because a replaced row
        // can still be among the children.
        for (auto* w : picker()->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString modeText() const {
        auto* v = shown<QLabel>("displayModeRowValue");
        return v ? v->text() : QString();
    }
    // Returns void because the gtest assert needs it; a failed assert leaves this function, not
    // the calling test. The settle at the end lets the rebuilt row appear before the next step
    // looks for it.
    void stepMode() {
        auto* row = shown<QWidget>("displayModeRow");
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton);
        KitWindow::settle();
    }
    // The rule stored on the stand-in: none for a null configuration.
    std::optional<QString> serverRule() {
        // Tests poll this while a request may still be arriving, so the store is read under its
        // own lock.
        std::lock_guard lock(server->store().mutex());
        auto row = server->store().queryOne("SELECT config FROM books WHERE bookid=?", {book.bookid});
        if (!row || !(*row)["config"].is_string()) return std::nullopt;
        // Parsing without exceptions turns broken text into a value that is not an object. That, a
        // null column and a range of null all read as no rule.
        auto c = nlohmann::json::parse((*row)["config"].get<std::string>(), nullptr, false);
        if (!c.is_object() || !c["range"].is_string()) return std::nullopt;
        return QString::fromStdString(c["range"].get<std::string>());
    }
    std::optional<QString> localRule() const {
        auto stored = BookDao().findByUserAndId(book.bookid, book.userid);
        return stored && stored->config ? stored->config->range : std::nullopt;
    }
    int sent() const { return count("book/config") - sentBefore; }

    std::unique_ptr<KitWindow> win;
    QString user;
    Book book;
    int sentBefore = 0;
    std::optional<DateFilter> picked;
};

} // namespace month_picker_display_mode_test
using namespace month_picker_display_mode_test;

TEST_F(DisplayMode, OneStepShowsAnnualAndTheRuleIsSavedLocallyAndOnTheServerOnlyAfterAYearIsPicked) {
    openOn(std::nullopt, true);
    ASSERT_TRUE(picker());
    EXPECT_EQ(modeText(), "Monthly");
    stepMode();
    EXPECT_EQ(modeText(), "Annual");
    ASSERT_TRUE(picker()->yearPicker());
    const int thisYear = Clock::now().date().year();
    // Nothing goes out before the pick.
    EXPECT_FALSE(testenv::waitUntil([&] { return sent() > 0; }, 300));
    EXPECT_EQ(localRule(), std::nullopt);

    for (auto* y : picker()->yearPicker()->items())
        if (y->text() == QString::number(thisYear)) QTest::mouseClick(y, Qt::LeftButton);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->year, thisYear);
    // The call count and the stored rule are awaited separately, since a request can be counted
    // before its result is in the store.
    ASSERT_TRUE(testenv::waitUntil([&] { return sent() == 1; }));
    EXPECT_EQ(field("book/config", "v"), R"({"range":"y"})");
    EXPECT_TRUE(testenv::waitUntil([&] { return serverRule() == QString("y"); }));
    EXPECT_EQ(localRule(), QString("y"));
    // The rule lives in three places: on the server, in the local database and in the current book
    // held in memory. A pick has to bring them into line.
    ASSERT_TRUE(BookManager::instance().currentBook().config);
    EXPECT_EQ(BookManager::instance().currentBook().config->range, QString("y"));
    EXPECT_TRUE(toasts().isEmpty()) << toasts().join('|').toStdString();
}

TEST_F(DisplayMode, OnlyAPickedNewRuleOfASignedInUserReachesTheServer) {
    // The mode row runs Monthly, Annual, All Time and back, so three steps are a full round. From
    // y that ends on y again and nothing is sent. From m5 it ends on a plain month, which differs
    // from m5, so one call clears the rule.
    const struct {
        const char* name;
        std::optional<QString> rule;
        bool signedIn;
        int steps;
        Finish finish;
        int sent;                             // book/config calls
        std::optional<QString> server, local; // the rules afterwards
    } cases[] = {
        // m5 → Annual → All Time → Monthly: the start day is gone, the calendar month is saved.
        {"m5 cycled to monthly", QString("m5"), true, 3, Finish::pickMonth, 1, std::nullopt, std::nullopt},
        {"tap outside", std::nullopt, true, 1, Finish::tapOutside, 0, std::nullopt, std::nullopt},
        // y → All Time → Monthly → Annual: the book's own rule again.
        {"same rule", QString("y"), true, 3, Finish::pickYear, 0, QString("y"), QString("y")},
        {"signed out", std::nullopt, false, 1, Finish::pickYear, 0, std::nullopt, QString("y")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh stand-in, data folder and session.
        TearDown();
        // gtest has already run SetUp once and runs TearDown after the last case, so tearing down
        // first keeps the calls in pairs.
        SetUp();
        openOn(c.rule, c.signedIn);
        ASSERT_TRUE(picker());
        if (c.rule == QString("m5")) {
            auto* start = shown<QLabel>("monthStartRowValue");
            ASSERT_TRUE(start);
            EXPECT_EQ(start->text(), "05");
        }
        for (int i = 0; i < c.steps; ++i)
            stepMode();
        switch (c.finish) {
        case Finish::pickYear:
            ASSERT_TRUE(picker()->yearPicker());
            QTest::mouseClick(picker()->yearPicker()->items()[10], Qt::LeftButton);
            break;
        case Finish::pickMonth:
            EXPECT_EQ(modeText(), "Monthly");
            ASSERT_TRUE(picker()->monthPicker());
            QTest::mouseClick(picker()->monthPicker()->monthItems()[2], Qt::LeftButton);
            break;
        case Finish::tapOutside:
            // The dimmed barrier holds the dialog's card, which holds the picker.
            QTest::mouseClick(picker()->parentWidget()->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
            break;
        }
        KitWindow::settle();
        EXPECT_EQ(win->nav->depth(), 0);
        EXPECT_EQ(picked.has_value(), c.finish != Finish::tapOutside);
        if (c.sent) {
            EXPECT_TRUE(testenv::waitUntil([&] { return sent() == c.sent; }));
        } else {
            // The absence of a call can only be shown by waiting, so a case that sends nothing
            // spends the full 300 ms here.
            EXPECT_FALSE(testenv::waitUntil([&] { return sent() > 0; }, 300));
        }
        // The expected body fits the m5 case, the one row with a call. A new sending case that
        // ends on another rule needs its own expected text.
        if (c.sent) {
            EXPECT_EQ(field("book/config", "v"), R"({"range":null})");
        }
        EXPECT_TRUE(testenv::waitUntil([&] { return serverRule() == c.server; }));
        EXPECT_EQ(localRule(), c.local);
    }
}
