/*
 * Sets up the category screens in chosen states and passes them to the shared screenshot helper
 * under the name "category". A shot consists of a name, a function that opens the screen in a
 * given window and, for all but the delete shots, a condition on that window. Both tests sign in
 * and run a refresh before anything reads the category lists. Where a set-up goes on to use loaded
 * data, it waits for that data itself before touching the page.
 */
#include "category_fixture.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/category/cate_sort_page.h"
#include "ui/category/category_delete_check_page.h"
#include "ui/category/category_manage_page.h"
#include "ui/category/category_submit_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/sheet/sheets.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

namespace category_screenshot_test {

// Looks at the top content itself, then inside it, then through the whole window, so the page is
// still found when something else is on top. The result is null if all three fail.
CategoryManagePage* manager(KitWindow& w) {
    QWidget* top = w.nav->topContent();
    auto* page = qobject_cast<CategoryManagePage*>(top);
    if (!page && top) page = top->findChild<CategoryManagePage*>();
    if (!page) page = w.window->findChild<CategoryManagePage*>();
    return page;
}

// Both tabs count, whichever type the page was opened on. The tree checks matter to the set-ups
// below, which call first() on the tree of tab 0 and need at least one entry there.
bool managerLoaded(KitWindow& w) {
    CategoryManagePage* p = manager(w);
    return p && p->tab(0)->loaded() && p->tab(1)->loaded() && !p->tab(0)->tree().isEmpty() &&
           !p->tab(1)->tree().isEmpty();
}

} // namespace category_screenshot_test

using namespace category_screenshot_test;

class CategoryShots : public CategoryTest {
protected:
    void shootAll(const QList<screenshots::Shot>& shots) { screenshots::shootAll(QStringLiteral("category"), shots); }
    // An empty list gives a default Category, because first() must not be called on an empty
    // QList.
    Category food() {
        ManagePresenter p;
        const QList<Category> tree = p.loadList(-1, 0);
        return tree.isEmpty() ? Category() : tree.first();
    }
};

TEST_F(CategoryShots, ManagerGuideAndOptions) {
    signIn();
    run(ManagePresenter().refresh(-1, -1));
    // The inner function captures type by value, since the parameter of the outer one is gone by
    // the time a shot runs.
    auto openManager = [](int type) {
        return [type](KitWindow& w) { gotoPage(w.root, new CategoryManagePage(Book::newDefaultBook(), type)); };
    };
    // Several set-ups capture by reference and use openManager from this stack frame, so they must
    // run before the test returns.
    shootAll({
        {"manager_spend", openManager(0), managerLoaded},
        {"manager_income", openManager(1), managerLoaded},
        {"manager_open_card",
         [&](KitWindow& w) {
             openManager(0)(w);
             // The wait belongs to the set-up as well as to the shot's condition: the lines after
             // it read the first category of the tab, which exists only once the tree is filled.
             testenv::waitUntil([&] { return managerLoaded(w); });
             CateManageSinglePage* t = manager(w)->tab(0);
             t->toggleCard(*t->tree().first().id);
         },
         managerLoaded},
        {"manager_guide",
         [&](KitWindow& w) {
             openManager(0)(w);
             testenv::waitUntil([&] { return managerLoaded(w); });
             manager(w)->showGuide();
         },
         managerLoaded},
        {"manager_options",
         [&](KitWindow& w) {
             openManager(0)(w);
             testenv::waitUntil([&] { return managerLoaded(w); });
             CateManageSinglePage* t = manager(w)->tab(0);
             t->showOptions(t->tree().first());
         },
         managerLoaded},
    });
}

TEST_F(CategoryShots, FormsDeletePageSortAndChooser) {
    signIn();
    run(ManagePresenter().refresh(-1, -1));
    const Category parent = food();
    // value(1) gives a default Category when the list has fewer than two entries. With two or
    // more, shop is the entry after parent.
    Category shop = ManagePresenter().loadList(-1, 0).value(1);
    // The cast gives null while another widget is on top, which counts as not ready.
    auto libraryShown = [](KitWindow& w) {
        auto* f = qobject_cast<CategorySubmitPage*>(w.nav->topContent());
        return f && !f->library()->logic().groups().isEmpty();
    };
    shootAll({
        {"form_single", [](KitWindow& w) { gotoPage(w.root, new CategorySubmitPage({.bookId = -1, .type = 0})); },
         libraryShown},
        {"form_multiple",
         [](KitWindow& w) {
             CategorySubmitLogic::markTipsSeen();
             auto* f = new CategorySubmitPage({.bookId = -1, .type = 0});
             gotoPage(w.root, f);
             f->toggleMultiple(false, true);
         },
         [](KitWindow& w) {
             // Once the library is shown, two icons are selected.
             auto* f = qobject_cast<CategorySubmitPage*>(w.nav->topContent());
             if (!f || f->library()->logic().groups().isEmpty()) return false;
             // This condition also acts on the page. It taps only while nothing is selected, so
             // calling it again after the icons are selected leaves them alone. mid(0, 2) yields
             // fewer icons if fewer are shown.
             if (f->logic().selected().isEmpty())
                 for (const CategoryIcon& i : f->library()->logic().shownIcons().mid(0, 2))
                     f->tapInMultiple(i);
             return true;
         }},
        {"form_sub",
         [parent](KitWindow& w) { gotoPage(w.root, new CategorySubmitPage({.type = 0, .parent = parent})); },
         libraryShown},
        {"form_repeats",
         [](KitWindow& w) {
             auto* f = new CategorySubmitPage({.bookId = -1, .type = 0});
             gotoPage(w.root, f);
             // The two icons are made by hand, so this shot does not depend on the library, and
             // its condition can be true at once.
             CategoryIcon a, b;
             a.name = "Breakfast";
             a.icon = "ic_cate2_zaocan.png";
             b.name = "Taxi";
             b.icon = "ic_cate2_dache.png";
             f->showRepeats({a, b});
         },
         [](KitWindow&) { return true; }},
        {"delete_before",
         [parent](KitWindow& w) {
             gotoPage(w.root, new CategoryDeleteCheckPage(parent, {3, 0}));
         }},
        {"delete_after",
         [parent, shop](KitWindow& w) {
             auto* p = new CategoryDeleteCheckPage(parent, {2, 5});
             gotoPage(w.root, p);
             Book trip(12, "u1");
             trip.name = "Trip";
             p->setReplacement(shop, trip);
         }},
        {"sort", [](KitWindow& w) { gotoPage(w.root, new CateSortPage({.bookId = -1, .type = 0})); },
         [](KitWindow& w) {
             auto* p = qobject_cast<CateSortPage*>(w.nav->topContent());
             return p && p->loaded();
         }},
        {"chooser",
         [](KitWindow& w) {
             openSheet(w.root, [] {
                 return new ChooseCategorySheetWidget(
                     {.title = S::of().choose_new_category(), .bookId = -1, .type = 0, .mode = 2});
             });
         },
         [](KitWindow& w) {
             // The sheet is searched for in the whole window, not taken from the top content as
             // the pages are.
             auto* s = w.window->findChild<ChooseCategorySheetWidget*>();
             return s && !s->loading() && !s->items().isEmpty();
         }},
    });
}
