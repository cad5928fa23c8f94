#include "book_fixture.h"
#include "core/goto_handler.h"
#include "core/sync/data_syncer_v2.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/book/book_detail_page.h"
#include "ui/book/book_grid_logic.h"
#include "ui/book/book_invite_logic.h"
#include "ui/book/book_list_page.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/book/book_submit_page.h"
#include "ui/book/join_book_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/datepicker/choose_date_sheet.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/kv.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <algorithm>

namespace book_screens_test {

// Looks in three places, in this order: the top content itself, the widgets inside it, then the
// whole window. Because of the last step a result only proves that such a page exists in the
// window, not that it is on top; compare with topContent() for that. The function does not wait,
// so a page that is still being opened gives null.
template <class T>
T* top(KitWindow& w) {
    QWidget* t = w.nav->topContent();
    auto* page = qobject_cast<T*>(t);
    if (!page && t) page = t->findChild<T*>();
    if (!page) page = w.window->findChild<T*>();
    return page;
}

// Builds a book in memory only, with nothing stored or sent. The owner and the member are separate
// arguments, so a caller can make a book that belongs to someone else; a visible of 0 makes it
// hidden.
Book shared(qint64 id, const QString& owner, const QString& me, int members, int visible) {
    Book b(id, owner);
    b.name = QStringLiteral("Shared %1").arg(id);
    b.memberId = me;
    b.membercount = members;
    b.visible = visible;
    return b;
}

} // namespace book_screens_test

using namespace book_screens_test;

TEST_F(BookTest, GridColumnsFollowTheWindowAndTheStoredChoice) {
    struct Case {
        QSize window;
        int books;
        int stored;
        int columns;
    };
    // The stored choice counts in just some windows. At 390x800 three books follow it (2 gives 2,
    // 1 gives 1), but a single book gets one column although 2 is stored. At 1000x700 three books
    // get four columns whatever the 2 says, while 700x1000 and 1200x700 fall back to one. An empty
    // list gives one column, so a caller has no zero to divide by.
    const QList<Case> cases{
        {{390, 800}, 1, 2, 1},  {{390, 800}, 3, 2, 2},  {{390, 800}, 3, 1, 1},  {{1000, 700}, 3, 2, 4},
        {{700, 1000}, 3, 2, 1}, {{1200, 700}, 3, 2, 1}, {{1000, 700}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2 %3 books").arg(c.window.width()).arg(c.window.height()).arg(c.books).toStdString());
        EXPECT_EQ(book_grid::columns(c.window, c.books, c.stored), c.columns);
    }
    // The ratio depends on the window as well as on the columns: one column gives about 2.48 on
    // the narrow window and 4 on the wide one, and four columns on the wide one halve that to 2.
    // The first value is written out in full because EXPECT_DOUBLE_EQ accepts only a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(book_grid::ratio({390, 800}, 1), 2.4785714285714286);
    EXPECT_DOUBLE_EQ(book_grid::ratio({1000, 700}, 1), 4);
    EXPECT_DOUBLE_EQ(book_grid::ratio({1000, 700}, 4), 2);
}

TEST_F(BookTest, APhoneGridWithOneBookShowsOneColumnWhateverIsStored) {
    signIn();
    // Stored before the page is built, and different from the expected 1, so that the result can
    // only come from the number of books.
    book_grid::storeColumns(2);
    KitWindow win(390, 800);
    auto* page = new BookListPage(1);
    gotoPage(win.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded() && !page->shown().isEmpty(); }));
    ASSERT_EQ(page->shown().size(), 1); // the initial book
    EXPECT_EQ(page->columns(), 1);
}

TEST_F(BookTest, TappingTheCurrentBookDoesNothingAndAHiddenOneIsRefused) {
    signIn();
    const Book trip = newServerBook("Trip");
    KitWindow win(390, 800);
    auto* page = new BookListPage(1);
    gotoPage(win.root, page);
    // Two books are expected: the initial one, whose id is -1, and Trip.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded() && page->shown().size() == 2; }));
    // Recording starts once the page has loaded, so that the events checked below come from the
    // taps.
    record({"book.switch"});
    // One copy is kept because begin and end must belong to the same list, and because the
    // iterator found below has to stay valid while the page handles taps.
    const QList<Book> shown = page->shown();
    const auto current = std::find_if(shown.begin(), shown.end(), [](const Book& b) { return b.bookid == -1; });
    ASSERT_NE(current, shown.end());
    page->tapBook(*current); // the current, initial book
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(win.nav->topContent(), page);
    // Same id as Trip, with only the visible flag changed. The unchanged Trip is accepted further
    // down, so the flag alone must be the reason for the refusal.
    Book hidden = trip;
    hidden.visible = 0;
    // The toast counter runs on through the process, so tests compare it with its value before the
    // action and never with a fixed number.
    const int shownToasts = Toast::shownCount();
    page->tapBook(hidden);
    EXPECT_EQ(Toast::shownCount(), shownToasts + 1);
    EXPECT_EQ(Toast::last().text, S::of().book_hide_can_not_select());
    EXPECT_TRUE(heard.isEmpty());
    page->tapBook(trip);
    // The whole recorded list is compared: one switch, from the last tap, and none from the two
    // taps before it.
    EXPECT_EQ(heardNames(), QStringList{"book.switch"});
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), trip.bookid);
}

TEST_F(BookTest, TheMoreButtonOfACardOpensTheBookAndSwitchesNothing) {
    signIn();
    const Book trip = newServerBook("Trip");
    KitWindow win(1200, 700);
    auto* page = new BookListPage(1);
    gotoPage(win.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded() && page->shown().size() == 2; }));
    record({"book.switch"});
    const QList<Book> shown = page->shown();
    // When the book is not found, find_if returns end and the row equals the size of the list; the
    // assertion below then stops the test before an invalid index reaches the model.
    const int row =
        int(std::find_if(shown.begin(), shown.end(), [&](const Book& b) { return b.bookid == trip.bookid; }) -
            shown.begin());
    ASSERT_LT(row, shown.size());
    BookGridView* grid = page->grid();
    // visualRect answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the view itself.
    const QRect card = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, book_card::moreRect(card).center());
    KitWindow::settle();
    EXPECT_TRUE(heard.isEmpty()) << "no switch";
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_TRUE(win.window->findChild<BookDetailPage*>()) << "the book's page opened";
    EXPECT_TRUE(win.window->findChild<BookListPage*>()) << "over the grid, which stays";
    // QTest delivers the click straight to the given widget, so the detail page lying over the
    // grid does not catch it. Eight pixels in from the corner is inside the card but away from its
    // more button.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(8, 8));
    KitWindow::settle();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), trip.bookid) << "a tap elsewhere on the card switches";
}

TEST_F(BookTest, LedgerSettingsOfTheDefaultBookShowItsOwnerAndAMissingBookStillSaysSo) {
    signIn();
    // The list is loaded first so that the initial book is in the local table, from which the next
    // line reads it.
    run(BookListPresenterImpl().loadFromAPI(-1));
    const std::optional<Book> initial = BookDao().findByUserAndId(-1, uid);
    ASSERT_TRUE(initial);
    KitWindow win(390, 800);
    const int shown = Toast::shownCount();
    BookDetailPage::show(win.root, *initial);
    auto* page = top<BookDetailPage>(win);
    ASSERT_TRUE(page);
    // A toast ends the wait too. If loading the members fails, the test goes on at once and the
    // next check prints the message, instead of running into the timeout without a reason.
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->members().isEmpty() || Toast::shownCount() > shown; }));
    EXPECT_EQ(Toast::shownCount(), shown) << Toast::last().text.toStdString();
    ASSERT_EQ(page->members().size(), 1);
    EXPECT_EQ(page->members().first().id, uid);
    const QList<QWidget*> rows = page->findChildren<QWidget*>(QStringLiteral("bookMemberRow"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->accessibleName(), QStringLiteral("Ann"));
    EXPECT_TRUE(rows.first()->findChild<QWidget*>(QStringLiteral("bookOwnerBadge")));
    // The only member is the owner, who is also the signed-in user: the row carries the badge, but
    // offers neither removing nor quitting.
    EXPECT_FALSE(rows.first()->findChild<QWidget*>(QStringLiteral("memberRemove")));
    EXPECT_FALSE(rows.first()->findChild<QWidget*>(QStringLiteral("memberQuit")));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("bookHideRow"))) << "the user owns the default book";
    // The member list is not just shown: opening the page also leaves one row for the default book
    // in the local table.
    EXPECT_EQ(BookMemberDao().listByBook(-1).size(), 1);

    // A book the server does not know still gets the server's message and an empty list.
    KitWindow other(390, 800);
    auto* missing = new BookDetailPage(localBook(987654, uid, "Gone"));
    gotoPage(other.root, missing);
    // The count taken at the start still serves here, because the first page was just found to
    // have shown no toast.
    ASSERT_TRUE(testenv::waitUntil([&] { return Toast::shownCount() > shown; }));
    EXPECT_EQ(Toast::last().text, QStringLiteral("Book not found"));
    EXPECT_TRUE(missing->members().isEmpty());
}

TEST_F(BookTest, SignedOutTheGridHasNoActionsAndAsksNothing) {
    KitWindow win(390, 800);
    auto* page = new BookListPage(1);
    gotoPage(win.root, page);
    // A fixed wait, since there is no event to wait for when the point is that nothing happens. It
    // gives the page time to send a request that the count below would reveal.
    QTest::qWait(400);
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("bookAdd")));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("bookOptions")));
    EXPECT_EQ(requestsTo("book/list"), 0);
}

TEST_F(BookTest, ThePickerPreselectsByIdAndTappingTheSelectedBookClearsIt) {
    signIn();
    const Book trip = newServerBook("Trip");
    run(BookListPresenterImpl().loadFromAPI(-1));
    struct Case {
        qint64 initial;
        QSet<qint64> selected;
    };
    // The selection is read before any book is loaded, so it rests on the id alone. Here -1 is a
    // real id, the initial book, while -2 stands for no preselection; 0 is kept as an id even
    // though no such book was created.
    for (const Case& c : QList<Case>{{-1, {-1}}, {-2, {}}, {0, {0}}}) {
        ChooseBookSheet sheet({.filter = -1, .initialSelectedId = c.initial});
        EXPECT_EQ(sheet.selection(), c.selected) << c.initial;
    }
    // Declared before the window because the callback holds a reference to it: locals are
    // destroyed in reverse order, so the list outlives the sheet that may write to it.
    QList<qint64> reported;
    KitWindow win(390, 800);
    auto* sheet = new ChooseBookSheet(
        {.filter = -1, .initialSelectedId = -1, .onSelect = [&](const Book& b, QWidget*) { reported << b.bookid; }});
    gotoPage(win.root, sheet);
    ASSERT_TRUE(testenv::waitUntil([&] { return sheet->items().size() == 2; }));
    for (const Book& b : sheet->items())
        if (b.bookid == -1) sheet->choose(b); // the selected, initial book
    EXPECT_TRUE(sheet->selection().isEmpty());
    sheet->choose(trip);
    EXPECT_EQ(sheet->selection(), QSet<qint64>{trip.bookid});
    // The callback runs for both taps, also for the one that cleared the selection. A caller can't
    // read each report as a newly selected book.
    EXPECT_EQ(reported, (QList<qint64>{-1, trip.bookid}));
    ChooseBookSheet multi({.filter = -1, .single = false, .initialSelectedId = -2});
    EXPECT_TRUE(multi.selectAll().isEmpty()); // nothing loaded yet: nothing to select
}

TEST_F(BookTest, AHiddenSharedBookShowsSharedHiddenThenItsMemberCount) {
    // Three facts about one book give three badges in a fixed order: it belongs to someone else,
    // it is hidden (visible 0) and it has 4 members.
    const QList<BookLabelWrapper::Badge> badges =
        BookLabelWrapper::badgesOf(shared(7, QStringLiteral("u-o"), QStringLiteral("me"), 4, 0));
    QStringList texts;
    for (const auto& b : badges)
        texts << b.text;
    EXPECT_EQ(texts, (QStringList{S::of().book_label_share(), S::of().common_hidden(),
                                  QStringLiteral("4") + S::of().common_money_space() + S::of().book_member_count()}));
    // The id -1 is what makes a book the default one. Its badge takes the translated default name,
    // whatever the name field holds.
    Book initial(-1, QStringLiteral("me"));
    initial.name = QStringLiteral("Whatever");
    EXPECT_EQ(BookLabelWrapper::badgesOf(initial).first().text, S::of().book_default_name());
    // A user's own book with no further fields set gets no badge at all, so callers must cope with
    // an empty list before asking for the first one.
    EXPECT_TRUE(BookLabelWrapper::badgesOf(Book(3, QStringLiteral("me"))).isEmpty());
}

TEST_F(BookTest, ASortRefusedByTheServerKeepsSave) {
    signIn();
    const Book a = newServerBook("A");
    const Book b = newServerBook("B");
    run(BookListPresenterImpl().loadFromAPI(1));
    KitWindow win(390, 800);
    auto* page = new BookSortPage(false);
    gotoPage(win.root, page);
    QStringList order;
    // Prepending turns the order round, for example 5, 6 becomes 6, 5. With at least two books
    // this is a real change, which changed() needs.
    for (const Book& x : page->list())
        order.prepend(QString::number(x.bookid));
    page->onReorder(order);
    EXPECT_TRUE(page->changed());
    // Set up just before saving, so that the failure meets the reorder request.
    standin.server().failNext({.path = "book/reorder", .ec = 500, .em = "no"});
    // run returns when the coroutine has ended, so the checks below see the page after the
    // refusal: still open, with its save button, and the user can try again.
    run(page->saveOrders());
    EXPECT_EQ(win.nav->topContent(), page);
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("sortSave")));
}

TEST_F(BookTest, MigrationWithoutATargetShowsItsToastAndNoDialog) {
    signIn();
    KitWindow win(390, 800);
    auto* page = new MigrateBookPage(localBook(-1, uid, "Initial Book"));
    gotoPage(win.root, page);
    // No target has been chosen at this point, so askStart has to stop at its first condition: one
    // toast, and the page still on top with no dialog over it.
    const int shownToasts = Toast::shownCount();
    page->askStart();
    KitWindow::settle();
    EXPECT_EQ(Toast::shownCount(), shownToasts + 1);
    EXPECT_EQ(Toast::last().text, S::of().migrate_book_error_no_target_book());
    EXPECT_EQ(win.nav->topContent(), page);
    // The source book is refused as the other side of its own migration. The refusal shows in the
    // return value, and the target stays unset.
    EXPECT_FALSE(page->choose(false, localBook(-1, uid, "Initial Book")));
    EXPECT_FALSE(page->target());
}

TEST_F(BookTest, EndToEndCreateTravelSwitchToItAndASecondUserJoins) {
    const QString ann = signIn();
    KitWindow win(390, 800);
    // Opened through a link instead of gotoPage, so the test holds no pointer to the page and has
    // to find it with top().
    ASSERT_TRUE(GotoHandler::instance().open(win.root, QStringLiteral("zvgoto://h/open_book")));
    auto* grid = top<BookListPage>(win);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(testenv::waitUntil([&] { return grid->loaded(); }));
    grid->showAddSheet();
    KitWindow::settle();
    auto* addSheet = win.window->findChild<QWidget*>(QStringLiteral("bookAddSheet"));
    ASSERT_TRUE(addSheet);
    // Searches again on each call, because the options may be added to the sheet after it has
    // opened; a list taken once would stay short.
    auto options = [&] { return addSheet->findChildren<QWidget*>(QStringLiteral("coloredOption")); };
    ASSERT_TRUE(testenv::waitUntil([&] { return options().size() == 3; }));
    QTest::mouseClick(options().first(), Qt::LeftButton);
    // Polls until the form is there and hands back the last pointer found. On a timeout it returns
    // null, and the assertion after it reports that.
    auto* form = [&]() -> BookSubmitPage* {
        BookSubmitPage* f = nullptr;
        testenv::waitUntil([&] { return (f = top<BookSubmitPage>(win)) != nullptr; });
        return f;
    }();
    ASSERT_TRUE(form);
    form->setName(QStringLiteral("Travel"));
    run(form->save());
    // Nothing here tells the grid to reload. The new book has to reach it as a consequence of the
    // save, so this wait also checks that the two pages are connected.
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (const Book& b : grid->shown())
            if (b.name == QStringLiteral("Travel")) return true;
        return false;
    }));
    Book travel;
    for (const Book& b : grid->shown())
        if (b.name == QStringLiteral("Travel")) travel = b;
    grid->tapBook(travel);
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), travel.bookid);

    // The detail page gets a window of its own, which leaves the grid and its state in the first
    // window alone.
    KitWindow detailWin(390, 800);
    auto* detail = new BookDetailPage(travel);
    gotoPage(detailWin.root, detail);
    detail->invite();
    auto* codeSheet = [&]() -> BookInviteCodeSheet* {
        BookInviteCodeSheet* s = nullptr;
        // The sheet exists before its code does. Both are checked in each round, and the sheet is
        // looked up again until the code has arrived.
        testenv::waitUntil([&] {
            s = detailWin.window->findChild<BookInviteCodeSheet*>();
            return s && s->code().value().hasData();
        });
        return s;
    }();
    ASSERT_TRUE(codeSheet);
    // A missing code becomes an empty string, so the length check fails cleanly where reading an
    // empty optional would be undefined.
    const QString code = codeSheet->code().value().data->value_or(QString());
    ASSERT_EQ(code.size(), 8);

    // Bo signs in within the same process while Ann's windows are still open. The code is the only
    // thing handed over from her part of the test.
    signIn("bo@example.com", "Bo");
    KitWindow bo(390, 800);
    auto* join = new JoinBookPage;
    gotoPage(bo.root, join);
    // The spaces imitate a sloppy paste; looking up the code must work in spite of them.
    join->field()->setText(QStringLiteral(" ") + code + QStringLiteral(" "));
    run(join->lookUp());
    ASSERT_TRUE(join->found());
    run(join->join());
    EXPECT_TRUE(BookDao().findByUserAndId(travel.bookid, uid));
    // Lets a sync still under way finish before the fixture is taken down. The result is not
    // checked, as the wait is no part of what is tested.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); });
}

class BookShots : public BookTest {
protected:
    // Files the pictures under the name "book". The qualified call is needed: inside the class, a
    // plain shootAll would find this method and not the helper.
    void shootAll(const QList<screenshots::Shot>& shots) { screenshots::shootAll(QStringLiteral("book"), shots); }
};

TEST_F(BookShots, GridPickerAndForms) {
    signIn();
    Book trip = newServerBook("Trip");
    newServerBook("Home");
    run(BookListPresenterImpl().loadFromAPI(-1));
    run(book_covers::loadFromAPI());
    auto grid = [](KitWindow& w) { BookListPage::start(w.root); };
    // Serves as the ready check of several shots and is called repeatedly, so it has to accept
    // that the page is not there yet.
    auto gridLoaded = [](KitWindow& w) {
        auto* p = top<BookListPage>(w);
        return p && p->loaded();
    };
    // Each shot has a name, a function that opens the screen and, where data arrives later, a
    // check that says when the picture can be taken. Shots without a check must leave the screen
    // complete by themselves.
    shootAll({
        {"grid", grid, gridLoaded},
        {"hidden", [](KitWindow& w) { BookListPage::start(w.root, 0); }, gridLoaded},
        {"add_sheet",
         [&](KitWindow& w) {
             grid(w);
             // The wait is part of opening here, because the sheet can only be asked for once the
             // grid page exists and has loaded.
             testenv::waitUntil([&] { return gridLoaded(w); });
             top<BookListPage>(w)->showAddSheet();
         }},
        {"options",
         [&](KitWindow& w) {
             grid(w);
             testenv::waitUntil([&] { return gridLoaded(w); });
             top<BookListPage>(w)->showOptions();
         }},
        {"picker",
         [](KitWindow& w) {
             ChooseBookSheet::open(w.root,
                                   {.title = S::of().title_choose_book(), .filter = -1, .initialSelectedId = -1});
         },
         [](KitWindow& w) {
             auto* s = w.window->findChild<ChooseBookSheet*>();
             return s && !s->items().isEmpty();
         }},
        {"form_new", [](KitWindow& w) { BookSubmitPage::show(w.root, std::nullopt); }},
        {"form_edit", [trip](KitWindow& w) { BookSubmitPage::show(w.root, trip); }},
        {"form_mode",
         [trip](KitWindow& w) {
             BookSubmitPage::show(w.root, trip);
             // The page must be in place before top() can find it, so the window settles between
             // showing the form and opening a sheet from it.
             KitWindow::settle();
             top<BookSubmitPage>(w)->chooseMode();
         }},
        {"form_day",
         [trip](KitWindow& w) {
             BookSubmitPage::show(w.root, trip);
             KitWindow::settle();
             top<BookSubmitPage>(w)->chooseStartDay();
         }},
        {"form_type",
         [](KitWindow& w) {
             BookSubmitPage::show(w.root, std::nullopt);
             KitWindow::settle();
             top<BookSubmitPage>(w)->chooseType();
         },
         [](KitWindow& w) {
             // An open sheet with no entries is not ready: the types come in after it opens.
             auto* s = w.window->findChild<ChooseBookTypeSheet*>();
             return s && !s->items().isEmpty();
         }},
        {"form_covers",
         [trip](KitWindow& w) {
             BookSubmitPage::show(w.root, trip);
             KitWindow::settle();
             top<BookSubmitPage>(w)->chooseCover();
         },
         [](KitWindow& w) {
             auto* s = w.window->findChild<ChooseBookCoverSheet*>();
             return s && s->cellCount() > 0;
         }},
    });
}

TEST_F(BookShots, MaintenanceDetailAndInvitations) {
    signIn();
    Book trip = newServerBook("Trip");
    run(BookListPresenterImpl().loadFromAPI(-1));
    // Replaces the book returned on creation with the row the load has stored, so the pictures
    // show the book as the pages would read it.
    trip = *BookDao().findByUserAndId(trip.bookid, uid);
    shootAll({
        {"sort", [](KitWindow& w) { BookSortPage::start(w.root); }},
        {"clear", [trip](KitWindow& w) { gotoPage(w.root, new ClearBookPage(trip)); }},
        {"migrate", [trip](KitWindow& w) { gotoPage(w.root, new MigrateBookPage(trip)); }},
        {"delete", [trip](KitWindow& w) { gotoPage(w.root, new DeleteBookPage(trip)); }},
        {"detail", [trip](KitWindow& w) { BookDetailPage::show(w.root, trip); },
         [](KitWindow& w) {
             auto* p = w.window->findChild<BookDetailPage*>();
             return p && !p->members().isEmpty();
         }},
        {"invite", [trip](KitWindow& w) { openSheet(w.root, [trip] { return new BookInviteCodeSheet(trip.bookid); }); },
         [](KitWindow& w) {
             // Waits for the code itself, since a picture of the bare sheet would show it still
             // loading.
             auto* s = w.window->findChild<BookInviteCodeSheet*>();
             return s && s->code().value().hasData();
         }},
        {"join", [](KitWindow& w) { gotoPage(w.root, new JoinBookPage); }},
    });
}

// A member named by a long e-mail address shows it whole on more lines, never cut.
TEST(BookMemberChip, ALongAddressWrapsWithinTheChipInsteadOfBeingCut) {
    KitWindow win(390, 800);
    BookMember m;
    m.id = QStringLiteral("u9");
    m.name = QStringLiteral("demo.member@zelvo.test");
    auto* chip = new BookMemberForChoose(m, false, {}, win.root);
    chip->adjustSize();
    chip->show();
    KitWindow::settle();
    const QLabel* label = chip->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("demo.member@zelvo.test"));
    // The label's text contains zero-width spaces (U+200B), which give the address places to
    // break. They are removed before comparing, and the accessible name must be without them.
    QString plain = label->text();
    plain.remove(QChar(0x200b));
    EXPECT_EQ(plain, QStringLiteral("demo.member@zelvo.test"));
    // Measures the text again at the label's real width with more height than it can use. A piece
    // that cannot break would exceed the width, and a line cut off at the bottom would exceed the
    // height.
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10'000),
                                                         Qt::TextWordWrap | Qt::AlignHCenter, label->text());
    EXPECT_LE(need.width(), label->width());
    EXPECT_LE(need.height(), label->height()) << "every line of the name is shown";
}
