/*
 * Puts the category pages and sheets into a real window and works them by mouse, key or their own
 * methods, with the test server behind them. Loading is asynchronous, so a test waits for a
 * condition such as loaded() or a filled tree before it reads widgets, and gets a sheet or page by
 * searching the window for it. The outcome is then checked on the widgets, in the count of
 * requests that arrived and in the category and bill tables. Tests of the manager share one
 * opener, which waits until both tabs hold rows.
 */
#include "bean/bill.h"
#include "bill_store.h"
#include "category_fixture.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "logic/category/manage_presenter.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/category/cate_sort_page.h"
#include "ui/category/category_delete_check_page.h"
#include "ui/category/category_manage_page.h"
#include "ui/category/category_submit_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/events.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace category_screens_test {

using Json = nlohmann::ordered_json;

template <typename T>
T* top(KitWindow& w) {
    return qobject_cast<T*>(w.nav->topContent()) ? qobject_cast<T*>(w.nav->topContent())
           : w.nav->topContent()                 ? w.nav->topContent()->findChild<T*>()
                                                 : nullptr;
}

// The code the confirmation dialog asks for: the last four digits of its message.
QString shownCode(QWidget* window) {
    // Takes the label that contains the confirmation message and ends in a number of at least
    // 1000; a text ending in 4821 gives "4821". toInt returns 0 for anything that is not a number,
    // so other labels drop out. An empty result means that the dialog is not up yet, which lets a
    // caller poll on it.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString t = l->text();
        if (t.size() >= 4 && t.right(4).toInt() >= 1000 && t.contains(S::of().clear_book_confirm_msg()))
            return t.right(4);
    }
    return {};
}

// The same object goes into the server's store and, parsed by Bill::fromJson, into the local
// table, so both sides hold one bill under one id and a move can be followed on each.
Json usedBill(const std::string& id, const QString& uid, qint64 bookId, qint64 cateId) {
    return Json{{"id", id},
                {"userid", uid.toStdString()},
                {"bookid", bookId},
                {"type", 0},
                {"money", 5},
                {"status", 1},
                {"cateid", cateId},
                {"time", 1'700'000'000},
                {"createtime", 1'700'000'000},
                {"updatetime", 1'700'000'000},
                {"assetid", -1}};
}

} // namespace category_screens_test

using namespace category_screens_test;

class CategoryScreens : public CategoryTest {
protected:
    // The book picker and the BookManager instance outlive a single test, so what one test leaves
    // in them would reach the next. An empty picker also hides the chooser's book button. Both are
    // put back before the base class takes its part down.
    void TearDown() override {
        ChooseCategorySheetWidget::setBookPicker({});
        BookManager::instance().resetForTest();
        CategoryTest::TearDown();
    }
    Book book() {
        Book b = Book::newDefaultBook();
        return b;
    }
    // The manager open on the built-in book with both tabs loaded.
    CategoryManagePage* openManager(KitWindow& w, int type = 0) {
        auto* page = new CategoryManagePage(book(), type);
        gotoPage(w.root, page);
        // Asks for rows as well as for loaded(), because the tests go on to index into the trees.
        // It is EXPECT because ASSERT cannot be used in a function that returns a value, so after
        // a timeout the caller still gets the page.
        EXPECT_TRUE(testenv::waitUntil([&] {
            return page->tab(0)->loaded() && page->tab(1)->loaded() && !page->tab(0)->tree().isEmpty() &&
                   !page->tab(1)->tree().isEmpty();
        }));
        KitWindow::settle();
        return page;
    }
};

TEST_F(CategoryScreens, ManagerTabsLoadRefreshAndHearTheirEvents) {
    signIn();
    KitWindow w(1200, 700);
    CategoryManagePage* page = openManager(w, 1);
    EXPECT_EQ(page->shownTab(), 1);
    EXPECT_EQ(page->segments()->selected(), 1);
    EXPECT_EQ(standin.server().arrivedCount("category/listv2"), 2) << "each tab refreshed its empty tree once";

    // The counts are compared directly after each send, with no wait between: a tab that is
    // concerned begins its load within the call.
    const int spendLoads = page->tab(0)->loadCount();
    const int incomeLoads = page->tab(1)->loadCount();
    send(events::categoryUpdate, 1);
    EXPECT_EQ(page->tab(0)->loadCount(), spendLoads);
    EXPECT_EQ(page->tab(1)->loadCount(), incomeLoads + 1);
    send(events::categoryReorder, 0);
    EXPECT_EQ(page->tab(0)->loadCount(), spendLoads + 1);
    // One event with 1 and 0 in its list reloads both tabs. Spend stands at +2 after its reorder
    // and this event, income at +2 after its update and this one.
    send(events::categoryDelete, QList<qint64>{1, 0});
    EXPECT_EQ(page->tab(0)->loadCount(), spendLoads + 2);
    EXPECT_EQ(page->tab(1)->loadCount(), incomeLoads + 2);

    // A card opens and stays open across a reload.
    CateManageSinglePage* spend = page->tab(0);
    const qint64 food = *spend->tree().first().id;
    spend->toggleCard(food);
    send(events::categoryUpdate, 0);
    EXPECT_TRUE(spend->openIds().contains(food));
    // The card is looked up again after the reload and not kept from before, as a reload may build
    // new widgets. Only the set of open ids has to last.
    ASSERT_TRUE(spend->cardOf(food));
    EXPECT_TRUE(spend->cardOf(food)->findChild<QWidget*>("categorySubGrid"));
}

TEST_F(CategoryScreens, TheAddButtonFollowsScrollSteps) {
    signIn();
    KitWindow w(390, 800);
    CategoryManagePage* page = openManager(w);
    ScrollHideViewWrapper* watcher = page->tab(0)->scrollWatcher();
    ASSERT_TRUE(watcher);
    // The watcher is called directly, so no wheel or scroll bar is needed. The same value, 8,
    // comes before and after 19 and shows the button both times: hiding is not final, and the
    // latest step decides.
    watcher->onScroll(8);
    EXPECT_TRUE(page->addButtonShown());
    watcher->onScroll(19);
    EXPECT_FALSE(page->addButtonShown());
    watcher->onScroll(8);
    EXPECT_TRUE(page->addButtonShown());
}

TEST_F(CategoryScreens, RefusedLevelChangesAndDeletesSendNothing) {
    signIn();
    KitWindow w(1200, 700);
    CategoryManagePage* page = openManager(w);
    CateManageSinglePage* spend = page->tab(0);
    const Category food = spend->tree().first(); // has three sub-categories
    ASSERT_GT(food.getSubListCount(), 0);
    // Cleared after the manager has loaded, so that an empty request list further down means that
    // the refusals themselves sent nothing.
    standin.server().clearRequests();
    const int shown = Toast::shownCount();
    spend->onChangeLevel(food);
    // The toasts say in turn that a category with sub-categories cannot become a second-level one,
    // that it cannot be deleted, and, further down, that a default category cannot be deleted.
    EXPECT_EQ(Toast::last().text, "此分类下有二级分类，所以不能直接变更为二级分类");
    spend->onDelete(food);
    EXPECT_EQ(Toast::last().text, "此分类下有二级分类，所以不能删除");
    EXPECT_EQ(Toast::shownCount(), shown + 2);
    EXPECT_TRUE(standin.server().requests().empty());
    EXPECT_FALSE(w.window->findChild<ChooseCategorySheetWidget*>());
    Category other = spend->tree().last();
    // An editable value of 0 marks the default category. It is checked first, so that the refusal
    // below is known to come from this flag.
    ASSERT_EQ(other.editable, 0);
    spend->onDelete(other);
    EXPECT_EQ(Toast::last().text, "抱歉，这是默认分类，不能删除");
}

TEST_F(CategoryScreens, TheChooserOfAParentLeavesTheCategoryOut) {
    signIn();
    KitWindow w(1200, 700);
    CategoryManagePage* page = openManager(w);
    const Category shopping = page->tab(0)->tree()[1];
    page->tab(0)->onChangeLevel(shopping);
    ChooseCategorySheetWidget* sheet = nullptr;
    // The search is repeated on each poll because the sheet appears some time after onChangeLevel,
    // and its rows later still.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<ChooseCategorySheetWidget*>();
        return sheet && !sheet->loading() && !sheet->items().isEmpty();
    }));
    // A category offered here becomes the parent. Shopping itself would become its own parent, and
    // a sub-category would open a third level, so neither may be listed.
    for (const Category& c : sheet->items()) {
        EXPECT_NE(c.id, shopping.id);
        EXPECT_TRUE(c.isFirstLevel());
    }
}

TEST_F(CategoryScreens, ChooserBookStartUpAndServerFallBack) {
    signIn();
    // A picker that does nothing is enough: the book button depends on one being installed, and
    // this test never presses it.
    ChooseCategorySheetWidget::setBookPicker(
        [](const QWidget*, const QString&, qint64, std::function<void(const Book&)>) {});
    KitWindow w(1200, 700);
    Category picked;
    std::optional<Book> pickedBook;
    auto* sheet = new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                                 .onSelect =
                                                     [&](const Category& c, const std::optional<Book>& b) {
                                                         picked = c;
                                                         pickedBook = b;
                                                     },
                                                 .bookId = -1,
                                                 .type = 0,
                                                 .mode = 2,
                                                 .canChangeBook = true});
    // Read before the sheet is opened, so nothing can have been loaded yet.
    ASSERT_TRUE(sheet->currentBook());
    EXPECT_EQ(sheet->currentBook()->bookid, -1) << "the default book, known without a read";
    openSheet(w.root, [sheet] { return sheet; });
    ASSERT_TRUE(testenv::waitUntil([&] { return !sheet->loading() && !sheet->items().isEmpty(); }));
    ASSERT_TRUE(sheet->bookButton());
    EXPECT_EQ(sheet->bookButton()->text(), Book::newDefaultBook().name.value_or(S::of().book()));
    EXPECT_EQ(standin.server().arrivedCount("category/listv2"), 1) << "an empty table asks the server";
    EXPECT_TRUE(sheet->rowsView()) << "rows are painted";
    // The tree is flattened in mode 2. The first category has sub-categories, so the row at index
    // 1 is already one of them and not the second parent.
    EXPECT_EQ(sheet->items()[1].level, 2) << "mode 2 lists sub-categories behind their parent";

    // Every local category excluded: the server is asked again.
    QList<qint64> all;
    for (const Category& c : sheet->items())
        all << *c.id;
    // Uses mode 2 like the first sheet, so that the excluded ids cover just the rows this one
    // could list, sub-categories included.
    auto* second = new ChooseCategorySheetWidget({.title = "x", .bookId = -1, .type = 0, .excluded = all, .mode = 2});
    openSheet(w.root, [second] { return second; });
    ASSERT_TRUE(testenv::waitUntil([&] { return !second->loading(); }));
    EXPECT_EQ(standin.server().arrivedCount("category/listv2"), 2);
    EXPECT_FALSE(second->bookButton()) << "no book choice asked";

    // Without a picker installed the book action is hidden.
    ChooseCategorySheetWidget::setBookPicker({});
    // canChangeBook is set here, so the lack of a picker alone hides the button. The second sheet
    // showed the other half: a picker was installed but no choice was asked for.
    auto* third = new ChooseCategorySheetWidget({.title = "y", .bookId = -1, .canChangeBook = true});
    openSheet(w.root, [third] { return third; });
    KitWindow::settle();
    EXPECT_FALSE(third->bookButton());
}

TEST_F(CategoryScreens, DeletePageShowsTheButtonOnlyWithAReplacement) {
    Category food(QString("Food"), 0);
    food.id = 5;
    food.bookId = -1;
    KitWindow w(390, 800);
    // The page gets the result of the check from outside, here a count of 3 and 0 for the other,
    // so it can be tested without signing in.
    auto* page = new CategoryDeleteCheckPage(food, {3, 0});
    gotoPage(w.root, page);
    KitWindow::settle();
    EXPECT_FALSE(page->deleteButton());
    EXPECT_TRUE(page->linesLabel()->accessibleName().contains(S::of().category_delete_option_only_my_prefix()));
    Category shop(QString("Shop"), 0);
    shop.id = 6;
    Book other(12, "u1");
    other.name = "Trip";
    // The book is handed over beside the category. `shop` has no bookId set, so the page has to
    // take the book from the second argument.
    page->setReplacement(shop, other);
    ASSERT_TRUE(page->deleteButton());
    // The lines are read through the label's accessible name, separated by line breaks. Book 12
    // differs from the category's own book -1, which adds a third line.
    EXPECT_EQ(page->linesLabel()->accessibleName().split('\n').size(), 3);
    page->setReplacement(shop, Book::newDefaultBook());
    EXPECT_EQ(page->linesLabel()->accessibleName().split('\n').size(), 2) << "same book: no book line";
}

TEST_F(CategoryScreens, TheFormRefusesABlankNameWithoutARequest) {
    signIn();
    KitWindow w(1200, 700);
    auto* page = new CategorySubmitPage({.bookId = -1, .type = 0});
    gotoPage(w.root, page);
    KitWindow::settle();
    standin.server().clearRequests();
    // Three blanks and not an empty text: a test for emptiness alone would let this name through
    // to the server.
    page->nameField()->setText("   ");
    run(page->onSubmit());
    EXPECT_EQ(Toast::last().text, "请输入分类名称");
    EXPECT_EQ(standin.server().arrivedCount("category/submitv2"), 0);
}

TEST_F(CategoryScreens, SortPageOpensAsSheetOnWideWindowsAndSavesTheOrder) {
    // The width limit belongs to the sheet: 1100 opens as a sheet, 1099 as a page. The window of
    // 390 used below therefore gets the page.
    EXPECT_TRUE(CateSortPage::opensAsSheet(1100));
    EXPECT_FALSE(CateSortPage::opensAsSheet(1099));
    signIn();
    ManagePresenter p;
    run(p.refresh(-1, 0));
    KitWindow w(390, 800);
    auto* page = new CateSortPage({.bookId = -1, .type = 0});
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded(); }));
    EXPECT_FALSE(page->appBar()->findChild<QWidget*>("sortSave"));
    // Prepending reverses the list, so the category that was last comes first. The order saved
    // thus differs from the stored one, and the final check could not pass without the save.
    QStringList order;
    for (const Category& c : page->list())
        order.prepend(QString::number(*c.id));
    page->onReorder(order);
    EXPECT_TRUE(page->changed());
    EXPECT_TRUE(page->appBar()->findChild<QWidget*>("sortSave"));
    // A QPointer turns null when its object is deleted, which makes the closing visible. `page`
    // itself must not be used once saveOrders has run.
    QPointer<CateSortPage> alive(page);
    run(page->saveOrders());
    EXPECT_EQ(standin.server().arrivedCount("category/reorder2"), 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return !alive; })) << "the page closes after saving";
    const QList<Category> back = p.loadList(-1, 0);
    EXPECT_EQ(QString::number(*back.first().id), order.first());
}

TEST_F(CategoryScreens, AddAndDeleteWithAReplacementFromTheManager) {
    signIn();
    KitWindow w(1200, 700);
    CategoryManagePage* page = openManager(w);
    CateManageSinglePage* spend = page->tab(0);

    // Add: the form, an icon from the library, Save.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    CategorySubmitPage* form = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        form = qobject_cast<CategorySubmitPage*>(w.nav->topContent());
        return form && !form->library()->logic().groups().isEmpty();
    }));
    const CategoryIcon first = form->library()->logic().shownIcons().first();
    // Picking an icon also fills the name field with the icon's name, so the form can be saved
    // without typing and is not turned away for a blank name.
    form->onPickIcon(*first.icon);
    EXPECT_EQ(form->nameField()->text(), first.name.value_or(QString()));
    run(form->onSubmit());
    ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->topContent() == page; }));
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (const Category& c : spend->tree())
            if (c.name == first.name && c.icon == first.icon) return true;
        return false;
    }));

    // Delete a used category, with a replacement, through the code dialog.
    const Category shopping = spend->tree()[1];
    // Both are held as copies, because the tree is loaded again during the deletion while their
    // ids are still needed at the end.
    const Category travel = spend->tree()[3];
    standin::putBill(standin.server().store(), uid.toStdString(), usedBill("901", uid, -1, *shopping.id));
    std::optional<Bill> local = Bill::fromJson(usedBill("901", uid, -1, *shopping.id));
    ASSERT_TRUE(local);
    BillDao().insertOrReplace(*local);
    spend->onDelete(shopping);
    KitWindow::settle();
    // The manager's question, then the check.
    QAbstractButton* confirm = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (QAbstractButton* b : w.window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == S::of().common_confirm()) confirm = b;
        return confirm != nullptr;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    CategoryDeleteCheckPage* check = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        check = qobject_cast<CategoryDeleteCheckPage*>(w.nav->topContent());
        return check != nullptr;
    }));
    // It is 1 and not 2 although the bill lies on both sides: the check takes the larger of the
    // two counts and does not add them.
    EXPECT_EQ(check->plan().check.count, 1);
    // Sets the replacement without going through the chooser. This has to come before
    // beforeDelete, which opens the dialog that asks for the code.
    check->setReplacement(travel, Book::newDefaultBook());
    check->beforeDelete();
    QString code;
    // Reads the code from the dialog on each poll and stores it in the same expression; the wait
    // ends as soon as it is no longer empty.
    ASSERT_TRUE(testenv::waitUntil([&] { return !(code = shownCode(w.window.get())).isEmpty(); }));
    QLineEdit* field = nullptr;
    for (QLineEdit* e : w.window->findChildren<QLineEdit*>())
        if (e->isVisible()) field = e;
    ASSERT_TRUE(field);
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* b : w.window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == S::of().common_confirm()) ok = b;
    // Return may have confirmed and closed the dialog already. The button is clicked only if it is
    // still visible, so the test goes on in either case.
    if (ok) QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->topContent() == page; }));
    EXPECT_EQ(BillDao().findById(901)->cateid, travel.id);
    EXPECT_EQ(standin::findBill(standin.server().store(), "901")->bill["cateid"], *travel.id);
    // The page is back on top before its tree has to be up to date, so the loss of the row is
    // waited for separately.
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (const Category& c : spend->tree())
            if (c.id == shopping.id) return false;
        return true;
    }));
}

TEST_F(CategoryScreens, MultipleRepeatsShowTheSheetAndKeepThePage) {
    signIn();
    CategorySubmitLogic::markTipsSeen();
    KitWindow w(1200, 700);
    auto* page = new CategorySubmitPage({.bookId = -1, .type = 0});
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->library()->logic().groups().isEmpty(); }));
    const QList<CategoryIcon> icons = page->library()->logic().shownIcons().mid(0, 2);
    ASSERT_EQ(icons.size(), 2);
    // Both exist already.
    ASSERT_TRUE(run(ManagePresenter().submitMultiple(-1, -1, icons, 0)).stored);
    page->toggleMultiple(false, true);
    EXPECT_FALSE(page->nameField()) << "no name row in multiple mode";
    for (const CategoryIcon& i : icons)
        page->tapInMultiple(i);
    // Two more taps on the first icon take it out and put it back, so two stay selected. If each
    // tap simply added an entry, there would be four.
    page->tapInMultiple(icons[0]);
    page->tapInMultiple(icons[0]);
    EXPECT_EQ(page->logic().selected().size(), 2);
    run(page->onSubmit());
    ASSERT_TRUE(testenv::waitUntil([&] { return w.window->findChild<QWidget*>("categoryRepeats"); }));
    // The repeats are kept for the sheet while the selection is emptied, so the page that stays
    // open begins with nothing chosen.
    EXPECT_EQ(page->logic().repeats().size(), 2);
    EXPECT_TRUE(page->logic().selected().isEmpty());
    EXPECT_TRUE(w.window->findChild<CategorySubmitPage*>()) << "the page stays";
}

TEST_F(CategoryScreens, AReplacementPickedInAnotherBookTakesTheLocalBillsIntoThatBook) {
    signIn();
    const qint64 trip = newBook();
    ASSERT_GT(trip, 0);
    ManagePresenter presenter;
    const Category shopping = run(presenter.refresh(-1, 0))[0][1];
    standin::putBill(standin.server().store(), uid.toStdString(), usedBill("901", uid, -1, *shopping.id));
    BillDao().insertOrReplace(*Bill::fromJson(usedBill("901", uid, -1, *shopping.id)));

    KitWindow w(1200, 700);
    // The check result is handed in as one bill, matching the bill just placed on both sides, so
    // no check has to run first.
    auto* page = new CategoryDeleteCheckPage(shopping, {1, 0});
    gotoPage(w.root, page);
    KitWindow::settle();
    page->openChooser();
    ChooseCategorySheetWidget* chooser = nullptr;
    // This test sets no book picker itself, and without one the button would be hidden. Its
    // presence shows that the choice of a book is offered in normal use.
    ASSERT_TRUE(testenv::waitUntil([&] {
        chooser = w.window->findChild<ChooseCategorySheetWidget*>();
        return chooser && !chooser->loading() && chooser->bookButton();
    })) << "the program's chooser offers the book choice";
    QTest::mouseClick(chooser->bookButton(), Qt::LeftButton);
    ChooseBookSheet* books = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        books = w.window->findChild<ChooseBookSheet*>();
        return books && !books->loading() && !books->items().isEmpty();
    }));
    // Kept in a variable because begin() and end() must belong to the same list; separate calls of
    // items() might each return their own.
    const QList<Book> listed = books->items();
    const auto tripRow = std::find_if(listed.begin(), listed.end(), [&](const Book& b) { return b.bookid == trip; });
    ASSERT_NE(tripRow, listed.end());
    books->choose(*tripRow);
    // The id of the current book alone does not show that the old rows are gone, so the wait also
    // asks the first row which book it belongs to. Clicking earlier could pick a category of book
    // -1.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return chooser->currentBookId() == trip && !chooser->loading() && !chooser->items().isEmpty() &&
               chooser->items().first().bookId == trip;
    }));
    QAbstractItemView* rows = chooser->rowsView();
    ASSERT_TRUE(rows);
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // view itself.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    ASSERT_TRUE(testenv::waitUntil([&] { return page->replacement().has_value(); }));
    ASSERT_TRUE(page->replacementBook());
    EXPECT_EQ(page->replacementBook()->bookid, trip);
    // Copied before the deletion, since the page closes there and can no longer be asked.
    const std::optional<qint64> replacement = page->replacement()->id;

    run(page->doDelete()); // the page closes
    const std::optional<Bill> moved = BillDao().findById(901);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->cateid, replacement);
    EXPECT_EQ(moved->bookId, trip) << "the local bill follows its new category into the other book";
    EXPECT_EQ(standin::findBill(standin.server().store(), "901")->bookId, trip);
}
