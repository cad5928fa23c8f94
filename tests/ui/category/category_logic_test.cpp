/*
 * Checks the rules behind the category pages without opening a page or calling a server: which
 * rows a chooser shows, which picture and grid apply, what may be deleted, and how the form reacts
 * to taps. Small trees built in memory go into plain functions, often through a table of cases.
 * The form is an object with state, so the order of the calls in its tests matters. The last test
 * also changes the session and the settings of the whole process, so it uses its own data
 * directory and clears the user at the end.
 */
#include "bean/api_results.h"
#include "bean/category.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "support/test_env.h"
#include "ui/category/category_manage_logic.h"
#include "ui/category/category_submit_logic.h"
#include "ui/parts/category/category_view_logic.h"
#include "utils/functions.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <gtest/gtest.h>

namespace category_logic_test {

// Builds an editable category of type 0. A parent id above 0 makes it level 2, otherwise level 1.
// Without children subList stays unset and is not an empty list, so the code under test meets both
// forms.
Category node(qint64 id, const QString& name, qint64 parent = -1, QList<Category> subs = {}) {
    Category c(name, 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    c.editable = 1;
    if (!subs.isEmpty()) c.subList = subs;
    return c;
}

// Reduces rows to their names so that a case can compare content and order at once. A row without
// a name shows as "?".
QStringList rowNames(const QList<Category>& list) {
    QStringList out;
    for (const Category& c : list)
        out << c.name.value_or("?");
    return out;
}

CategoryIcon icon(const QString& name, const QString& address) {
    CategoryIcon i;
    i.name = name;
    i.icon = address;
    return i;
}

} // namespace category_logic_test

using namespace category_logic_test;
using category_manage_logic::Option;

TEST(CategoryChooser, FiltersByModeAndExcludedIds) {
    const QList<Category> tree{node(1, "Food", -1, {node(11, "Lunch", 1), node(12, "Tea", 1)}), node(2, "Shop"),
                               node(3, "Car", -1, {node(31, "Fuel", 3)})};
    // Mode 2 lists each parent followed by its children, and mode 1 the first level alone. An
    // excluded id removes its own row and nothing else: leaving out 1 drops Food but keeps Lunch
    // and Tea, and leaving out 3 keeps Fuel without Car.
    struct Case {
        int mode;
        QList<qint64> excluded;
        QStringList shown;
    } cases[] = {
        {2, {1}, {"Lunch", "Tea", "Shop", "Car", "Fuel"}},
        {2, {}, {"Food", "Lunch", "Tea", "Shop", "Car", "Fuel"}},
        {2, {12, 3}, {"Food", "Lunch", "Shop", "Fuel"}},
        {1, {}, {"Food", "Shop", "Car"}},
        {1, {2}, {"Food", "Car"}},
        {1, {1, 2, 3}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowNames(category_view_logic::filterForChooser(tree, c.excluded, c.mode)), c.shown)
            << c.mode << " " << c.excluded.size();
    // A row's indent follows its level: 16 for the first and 62 for the second.
    EXPECT_EQ(category_view_logic::chooserIndent(tree[0]), 16);
    EXPECT_EQ(category_view_logic::chooserIndent(node(11, "Lunch", 1)), 62);
}

TEST(CategoryViews, PlaceholderAndBillTypePictures) {
    EXPECT_EQ(functions::getCategoryFirstChar(QString()), "-");
    EXPECT_EQ(functions::getCategoryFirstChar(QString("Food")), "F");
    // Several bill types share a picture: 3, 4 and 9 use one, 10 and 11 another.
    struct Case {
        int billType;
        const char* path;
    } cases[] = {{2, "app/cate_default_transfer.svg"},    {3, "app/cate_default_creditpay.svg"},
                 {4, "app/cate_default_creditpay.svg"},   {9, "app/cate_default_creditpay.svg"},
                 {6, "app/cate_default_debt.svg"},        {7, "app/cate_default_loan.svg"},
                 {10, "app/cate_default_lixi.svg"},       {11, "app/cate_default_lixi.svg"},
                 {22, "app/cate_default_baoxiaopack.svg"}};
    for (const Case& c : cases)
        EXPECT_EQ(category_view_logic::billTypeImage(c.billType), QString(c.path)) << c.billType;
    Category food = node(1, "Food");
    food.icon = "cateic_yinshi.png";
    // Type 0 has no picture of its own, so billIconOf() falls back to the category's icon.
    EXPECT_FALSE(category_view_logic::billTypeImage(0));
    EXPECT_EQ(category_view_logic::billIconOf(food, 0), "cateic_yinshi.png");
    // The picture of the bill type wins over the category's icon and comes back as a full resource
    // address, while the category's own icon is returned as stored.
    EXPECT_EQ(category_view_logic::billIconOf(food, 9), ServerHostConfig::getResUrl("app/cate_default_creditpay.svg"));
    // With no category and no picture for the type, the result is an empty text.
    EXPECT_EQ(category_view_logic::billIconOf(std::nullopt, 1), "");
}

TEST(CategoryViews, GridsFollowTheLayoutClass) {
    using L = category_view_logic::LayoutClass;
    EXPECT_EQ(category_view_logic::subGridColumns(L{.desktop = true}), 12);
    EXPECT_EQ(category_view_logic::subGridColumns(L{.tablet = true}), 6);
    // With no flag set the grid has 5 columns.
    EXPECT_EQ(category_view_logic::subGridColumns(L{}), 5);
    // More than one flag can be set, so the cases also fix which one wins: a small phone gets 3
    // columns although it is mobile too, and landscape changes nothing for a mobile layout.
    struct Case {
        L layout;
        int columns, shares;
        double ratio;
        int icon;
    } cases[] = {
        {{.smallPhone = true, .mobile = true}, 3, 4, 1.3, 34},
        {{.desktop = true, .landscape = true}, 6, 16, 2, 42},
        {{.tablet = true}, 4, 4, 1.5, 42},
        {{.mobile = true}, 4, 4, 0.85, 34},
        {{.landscape = true, .mobile = true}, 4, 4, 0.85, 34},
    };
    for (const Case& c : cases) {
        const auto g = category_view_logic::iconGridLayout(c.layout);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.gridShares, c.shares);
        EXPECT_DOUBLE_EQ(g.cellRatio, c.ratio);
        EXPECT_EQ(g.iconSize, c.icon);
    }
}

TEST(CategoryManager, OptionsAndDeleteSteps) {
    // Compares the whole list, so the order of the menu entries is fixed as well.
    EXPECT_EQ(category_manage_logic::firstLevelOptions(),
              (QList<Option>{Option::edit, Option::sort, Option::remove, Option::toLevel2, Option::stat}));
    // Sorting is missing for 1 and comes first for 2.
    EXPECT_FALSE(category_manage_logic::subOptions(1).contains(Option::sort));
    EXPECT_EQ(category_manage_logic::subOptions(2).first(), Option::sort);
    EXPECT_TRUE(category_manage_logic::subOptions(1).contains(Option::moveToOtherParent));

    Category withSub = node(1, "Food", -1, {node(11, "Lunch", 1)});
    using Step = category_manage_logic::DeleteStep;
    EXPECT_EQ(category_manage_logic::beforeDelete(withSub), Step::refuseHasSubs);
    EXPECT_FALSE(category_manage_logic::canBecomeSub(withSub));
    // Now both reasons to refuse apply, children and not being editable. The children have to be
    // reported first, so that check must stay in front.
    withSub.editable = 0;
    EXPECT_EQ(category_manage_logic::beforeDelete(withSub), Step::refuseHasSubs) << "the sub toast wins";
    Category plain = node(2, "Shop");
    EXPECT_EQ(category_manage_logic::beforeDelete(plain), Step::confirm);
    plain.editable = 0;
    EXPECT_EQ(category_manage_logic::beforeDelete(plain), Step::refuseDefault);
    // A second-level category is deleted like a plain one, after the question.
    EXPECT_EQ(category_manage_logic::beforeDelete(node(11, "Lunch", 1)), Step::confirm);
}

TEST(CategoryDeletePage, LinesOfEveryCase) {
    const S& s = S::of();
    const QString name = "Food";
    // An amount of 0 is left out of the first line; with 2 and 5 both stand in it. Without a
    // replacement the second line uses its own wording and names no target. With otherBook set, a
    // separate last line speaks of the new book, and the replacement's name, Shop, no longer
    // appears.
    struct Case {
        int count, other;
        std::optional<QString> replacement;
        bool otherBook;
        QStringList lines;
    } cases[] = {
        {3,
         0,
         QString("Shop"),
         false,
         {"- " + s.category_delete_count_prefix() + " 3 " + s.category_delete_count_suffix(),
          "- " + s.category_delete_option_with_category_prefix() + " Food " +
              s.category_delete_option_with_category_suffix() + " Shop " +
              s.category_delete_option_with_category_suffix2()}},
        {3,
         0,
         std::nullopt,
         false,
         {"- " + s.category_delete_count_prefix() + " 3 " + s.category_delete_count_suffix(),
          "- " + s.category_delete_option_only_my_prefix() + " Food " + s.category_delete_option_only_my_suffix()}},
        {2,
         5,
         QString("Shop"),
         true,
         {"- " + s.category_delete_count_prefix() + " 2 " + s.category_delete_my_count_suffix() + "5 " +
              s.category_delete_other_count_suffix(),
          "- " + s.category_delete_option_both_prefix() + " Food " + s.category_delete_option_both_suffix(),
          "- " + s.category_delete_move_to_new_book()}},
        {0,
         4,
         QString("Shop"),
         false,
         {"- " + s.category_delete_count_prefix() + " 4 " + s.category_delete_other_count_suffix(),
          "- " + s.category_delete_option_with_category_prefix() + " Food " +
              s.category_delete_option_with_category_suffix() + " Shop " +
              s.category_delete_option_with_category_suffix2()}},
        {0,
         4,
         QString("Shop"),
         true,
         {"- " + s.category_delete_count_prefix() + " 4 " + s.category_delete_other_count_suffix(),
          "- " + s.category_delete_option_only_other_prefix(), "- " + s.category_delete_move_to_new_book()}},
    };
    for (const Case& c : cases) {
        // The two amounts are grouped in the plan, own count first and then the other; the case
        // table uses the same order.
        const category_manage_logic::DeletePlan plan{{c.count, c.other}, name, c.replacement, c.otherBook};
        EXPECT_EQ(category_manage_logic::deleteLines(plan), c.lines) << c.count << "/" << c.other;
    }
    // In English the texts carry their own blanks: two stand on each side of a value.
    if (s.category_delete_count_prefix().endsWith(' ')) {
        EXPECT_TRUE(category_manage_logic::countLine({{3, 0}, name}).contains("  3  "));
    }
}

TEST(CategoryForm, TitlesNamesAndIconTaps) {
    // The titles are fixed Chinese texts and do not come from S, so they are compared literally.
    EXPECT_EQ(category_manage_logic::formTitle(true, false), "修改分类");
    EXPECT_EQ(category_manage_logic::formTitle(false, true), "添加二级分类");
    EXPECT_EQ(category_manage_logic::formTitle(false, false), "添加一级分类");
    // 20 characters at most, never half a surrogate pair.
    EXPECT_EQ(category_manage_logic::limitName(QString(25, 'a')).size(), 20);
    // The emoji takes two UTF-16 units, so 19 letters and the emoji make 21. A plain cut at 20
    // would keep its first half, so the whole character goes and 19 letters stay.
    const QString emoji = QString::fromUtf8("😀");
    const QString cut = category_manage_logic::limitName(QString(19, 'a') + emoji + "b");
    EXPECT_EQ(cut, QString(19, 'a'));
    EXPECT_FALSE(cut.back().isHighSurrogate());

    CategorySubmitLogic adding({.bookId = 3, .type = 0});
    // tap() returns true when it changes the choice. In a new category it also copies the icon's
    // name into the name field.
    EXPECT_TRUE(adding.tap(icon("Coffee", "ic_coffee.png")));
    EXPECT_EQ(adding.name(), "Coffee");
    adding.setName("My coffee");
    EXPECT_FALSE(adding.tap(icon("Coffee", "ic_coffee.png"))) << "a repeat tap keeps the typed name";
    EXPECT_EQ(adding.name(), "My coffee");
    // A different icon replaces the name even after the user has typed one; only a repeat of the
    // same icon leaves it alone.
    EXPECT_TRUE(adding.tap(icon("Tea", "ic_tea.png")));
    EXPECT_EQ(adding.name(), "Tea");

    Category edited = node(5, "Lunch");
    edited.icon = "ic_old.png";
    // When a category is edited, a tap changes the icon but keeps the name it already has.
    CategorySubmitLogic editing({.category = edited});
    EXPECT_TRUE(editing.tap(icon("Coffee", "ic_coffee.png")));
    EXPECT_EQ(editing.name(), "Lunch");
    EXPECT_EQ(editing.chosenIcon(), QString("ic_coffee.png"));

    CategorySubmitLogic blank({.type = 0});
    blank.setName("   ");
    // No icon has been chosen here either, so this also shows that the name is checked first.
    EXPECT_EQ(blank.check(), CategorySubmitLogic::Outcome::needName);
}

TEST(CategoryForm, MultipleModeSelectionAndQuestion) {
    // A settings store of its own: another test of the process may have marked the tips seen.
    const testenv::ScopedDataDir dir;
    Session::setUserIdForTest("u1");
    CategorySubmitLogic form({.bookId = 3, .type = 0});
    form.setName("Kept");
    // The result says whether the tips should be shown. The second argument tells whether the
    // user's switch made the change, and without it no tips are due.
    EXPECT_FALSE(form.setMultiple(true, false));
    EXPECT_EQ(form.name(), "Kept");
    // In multiple mode the kept name is not enough: at least one icon must be selected.
    EXPECT_EQ(form.check(), CategorySubmitLogic::Outcome::needIcons);
    for (int i = 0; i < 7; ++i)
        form.tap(icon(QString("I%1").arg(i), QString("ic_%1.png").arg(i)));
    EXPECT_EQ(form.selected().size(), 7);
    // An empty result means that nothing holds the save back.
    EXPECT_FALSE(form.check()) << "seven go without a question";
    form.tap(icon("I7", "ic_7.png"));
    // Seven icons pass and the eighth brings the question, so the limit lies between them.
    EXPECT_EQ(form.check(), CategorySubmitLogic::Outcome::askFirst);
    // In multiple mode a tap toggles an icon, so this one takes the eighth out again.
    form.tap(icon("I7", "ic_7.png"));
    EXPECT_EQ(form.selected().size(), 7) << "a second tap leaves the selection";
    // Leaving multiple mode clears the selection, so turning it on again starts with no icons.
    form.setMultiple(false, false);
    EXPECT_TRUE(form.selected().isEmpty());

    // The tips: only by the switch, once per user.
    EXPECT_FALSE(form.setMultiple(true, false));
    // Asking does not mark the tips as seen, so they stay due until markTipsSeen() is called.
    EXPECT_TRUE(form.setMultiple(true, true));
    // Static and without arguments: it marks the tips for the user signed in at that moment, here
    // u1.
    CategorySubmitLogic::markTipsSeen();
    EXPECT_FALSE(form.setMultiple(true, true));
    // The same form now answers for u2, so the mark is looked up on each call and not kept in the
    // form.
    Session::setUserIdForTest("u2");
    EXPECT_TRUE(form.setMultiple(true, true));
    // The session outlives this test, so the user is removed to let later tests start signed out.
    Session::setUserIdForTest({});
}
