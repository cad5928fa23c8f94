/*
 * Drives the icon and colour picker with real mouse and key events and checks what it shows,
 * stores and hands back. The fixture puts a small icon library into the database before each test;
 * a rig or a window then opens the sheet, and the picker fills its grid from the stored rows a
 * little later, which is why tests wait before they click. Clicks on cells, colours and the search
 * field change the picker's state, which is read back through its accessors, and confirming passes
 * the pair to a callback. The last tests check the icon square and the category cell on their own,
 * without a sheet.
 */
#include "bean/category.h"
#include "core/l10n/language_provider.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "support/screenshot_forms.h"
#include "support/test_services.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/iconpicker/color_picker_widget.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/iconpicker/icon_picker_widget.h"
#include "ui/widget/iconpicker/set_icon_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <qcoro/qcorotask.h>

namespace icon_picker_widget_test {

// The library is stored as a flat list: a row with a group name opens a group, and the rows after
// it with an empty group name belong to it. An empty name is not assigned, so a group row keeps
// the field's default instead.
CategoryIcon libraryRow(const QString& group, const QString& name, const QString& picture) {
    CategoryIcon c;
    c.groupname = group;
    if (!name.isEmpty()) c.name = name;
    c.icon = picture;
    return c;
}

// A library of four groups: asset pictures, an emoji and a short text among them.
QList<CategoryIcon> iconLibraryRows() {
    QList<CategoryIcon> rows;
    // Order and spelling matter to the tests: cells and groups are clicked by position, with Lunch
    // at row 2 and the emoji at row 4 of Food, and the search test depends on which names contain
    // an "s".
    const struct {
        const char* group;
        QList<QPair<QString, QString>> icons;
    } groups[] = {
        {"Food",
         {{"Meals", "cateic_yinshi.png"},
          {"Breakfast", "ic_cate2_zaocan.png"},
          {"Lunch", "ic_cate2_wucan.png"},
          {"Dinner", "ic_cate2_wancan.png"},
          {"Apple", QStringLiteral("\U0001F34E")},
          {"Snacks", "AB"}}},
        {"Traffic",
         {{"Subway", "ic_cate2_ditie2.png"},
          {"Bus", "ic_cate2_gongjiao.png"},
          {"Taxi", "ic_cate2_dache.png"},
          {"Transit", "cateic_jiaotong.png"}}},
        {"Life",
         {{"Shopping", "cateic_gouwu.png"},
          {"Travel", "cateic_lvxing.png"},
          {"Phone", "cate_phone.png"},
          {"Other", "cateic_other.png"}}},
        {"Money",
         {{"Salary", "cateic_gongzi.png"}, {"Bonus", "cateic_jiangjin.png"}, {"Investment", "cateic_licai.png"}}},
    };
    // Each group gives its title row first and then its icons, so Food becomes 7 rows and the
    // whole table 21: 4 titles and 17 icons.
    for (const auto& g : groups) {
        rows << libraryRow(g.group, {}, {});
        for (const auto& [name, picture] : g.icons)
            rows << libraryRow({}, name, picture);
    }
    return rows;
}

// Opens the picker in a window of its own and records what it hands back. The callbacks capture
// this, so a rig has to stay where it was constructed and must not be copied or moved while the
// sheet is open.
struct IconSheetRig {
    KitWindow win;
    IconPickerWidget* picker = nullptr;
    std::optional<QString> gotIcon;
    std::optional<QColor> gotColor;
    // Separates a confirm that handed over two unset values from no confirm at all, and shows a
    // confirm that ran twice.
    int confirms = 0;

    // The size is that of the window, from which the grid takes its layout. The builder sets
    // picker when the sheet runs it, so that has to have happened by the end of the first settle:
    // the wait after it dereferences the pointer.
    IconSheetRig(std::optional<QString> icon, std::optional<QColor> color, int w = 1200, int h = 700) : win(w, h) {
        openSheet(win.root,
                  [this, icon, color] {
                      return picker = new IconPickerWidget(
                                 icon, color, [this](const std::optional<QString>& i, const std::optional<QColor>& c) {
                                     gotIcon = i;
                                     gotColor = c;
                                     ++confirms;
                                 });
                  },
                  {.backgroundColor = AppTheme::current().canvasColor, .isFullHeight = true});
        KitWindow::settle();
        // The groups arrive after the picker is built. The second settle comes before a test asks
        // for cell rectangles, which depend on the filled grid.
        testenv::waitUntil([this] { return !picker->iconList()->logic().groups().isEmpty(); });
        KitWindow::settle();
    }
    IconListPage* list() const { return picker->iconList(); }
    QListView* grid() const { return list()->grid(); }
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
    // itself. The row has to be scrolled into sight, or its centre lies outside the viewport.
    void clickCell(int row) const {
        QListView* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
        KitWindow::settle();
    }
    // Reads the model and not the painted cells, so names scrolled out of sight are included, in
    // grid order.
    QStringList shownNames() const {
        QStringList out;
        for (int i = 0; i < grid()->model()->rowCount(); ++i)
            out << grid()->model()->index(i, 0).data().toString();
        return out;
    }
};

// A signed-in user whose library is stored and whose refresh gate is fresh: no server call.
class IconPickerSheet : public ::testing::Test {
protected:
    // The scratch directory is a member and exists before this runs. Closing the database first
    // makes the save below open it anew with that directory in place.
    void SetUp() override {
        DBProvider::db().close();
        testsupport::services().user = "u1";
        themeProvider().set("white");
        CategoryIconDao().saveAll(iconLibraryRows(), {.clearAllAtFirst = true});
        functions::recordExpire(gates::categoryIcons.key);
    }
    // Runs before the members are destroyed, so the database is closed while its directory still
    // exists. The theme is shared by the whole process and has to be put back for the tests that
    // follow.
    void TearDown() override {
        DBProvider::db().close();
        themeProvider().set("white");
    }
    testenv::ScopedDataDir dir;
};

} // namespace icon_picker_widget_test
using namespace icon_picker_widget_test;

// The starting icon belongs to Life, the third group, yet the grid opens on Food: the initial icon
// goes to the preview and does not choose the group.
TEST_F(IconPickerSheet, OpensOnTheFirstGroupOfTheStoredLibrary) {
    IconSheetRig rig(QStringLiteral("cateic_gouwu.png"), QColor::fromRgba(0xFF326BEB));
    EXPECT_TRUE(rig.list()->groupColumn()->isVisible());
    EXPECT_EQ(rig.list()->groupColumn()->model()->rowCount(), 4);
    EXPECT_EQ(rig.shownNames(), QStringList({"Meals", "Breakfast", "Lunch", "Dinner", "Apple", "Snacks"}));
    // Indexes count from zero, so 0xFF326BEB is the tenth colour of the palette.
    EXPECT_EQ(rig.picker->colorPicker()->chosenIndex(), 9);
    EXPECT_EQ(rig.picker->preview()->icon(), "cateic_gouwu.png");
    EXPECT_EQ(testsupport::services().calls.filter("toast:").size(), 0);
}

// Uses an emoji instead of a file name, so the test also shows that a text icon comes back
// unchanged.
TEST_F(IconPickerSheet, AnUntouchedConfirmReturnsTheInitialPair) {
    IconSheetRig rig(QStringLiteral("\U0001F34E"), QColor::fromRgba(0xFF00A497));
    ASSERT_NE(rig.picker->confirmButton(), nullptr);
    QTest::mouseClick(rig.picker->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(rig.confirms, 1);
    EXPECT_EQ(rig.gotIcon, QStringLiteral("\U0001F34E"));
    EXPECT_EQ(rig.gotColor, QColor::fromRgba(0xFF00A497));
}

// Goes through showIconPickerSheet instead of the rig, to cover the task it returns and the
// closing of the sheet as well as the picked pair.
TEST_F(IconPickerSheet, TheSheetOfTheFormHandsOnThePickedPairAndCloses) {
    KitWindow win(390, 800);
    std::optional<QString> icon;
    std::optional<QColor> color;
    // The task is kept and not awaited: awaiting it here would block the clicks that are needed to
    // finish it.
    QCoro::Task<void> shown = showIconPickerSheet(win.root, std::nullopt, std::nullopt,
                                                  [&](const std::optional<QString>& i, const std::optional<QColor>& c) {
                                                      icon = i;
                                                      color = c;
                                                  });
    KitWindow::settle();
    // A QPointer turns null when the widget is deleted, which the closing sheet may do while the
    // test still holds it.
    QPointer<IconPickerWidget> picker = win.window->findChild<IconPickerWidget*>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(testenv::waitUntil([&] { return picker->iconList()->grid()->model()->rowCount() > 0; }));
    QListView* g = picker->iconList()->grid();
    // Row 2 of the first group is Lunch, and the palette entry at index 3 is 0xFFDB2323; these are
    // the two values expected below.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 0)).center());
    QTest::mouseClick(picker->colorPicker()->entries()[3], Qt::LeftButton);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    // Both have to hold: the task has finished, and the navigator has no page left on top.
    EXPECT_TRUE(testenv::waitUntil([&] { return shown.isReady() && win.nav->depth() == 0; }));
    EXPECT_EQ(icon, "ic_cate2_wucan.png");
    EXPECT_EQ(color, QColor::fromRgba(0xFFDB2323));
}

// A colour outside the palette is kept and shown, with index -1 standing for no marked entry. A
// tap then replaces it with the palette colour.
TEST_F(IconPickerSheet, AnOffPaletteColourMarksNoneUntilAColourIsTapped) {
    const QColor own = QColor::fromRgba(0xFF123456);
    IconSheetRig rig(std::nullopt, own);
    ColorPickerWidget* colors = rig.picker->colorPicker();
    EXPECT_EQ(colors->chosenIndex(), -1);
    for (ColorPickerEntry* e : colors->entries())
        EXPECT_FALSE(e->chosen());
    // rgb() leaves out the alpha, which matters because the square paints its background as a
    // translucent form of the colour.
    EXPECT_EQ(rig.picker->preview()->shownBackground().rgb(), own.rgb());
    QTest::mouseClick(colors->entries()[4], Qt::LeftButton);
    EXPECT_EQ(colors->chosenIndex(), 4);
    EXPECT_TRUE(colors->entries()[4]->chosen());
    EXPECT_EQ(rig.picker->logic().color(), QColor::fromRgba(0xFF00A497));
    EXPECT_EQ(rig.picker->preview()->color(), QColor::fromRgba(0xFF00A497));
    EXPECT_EQ(colors->height(), ColorPickerWidget::kHeight);
}

TEST_F(IconPickerSheet, APickedCellShowsInThePreviewAndTappingItAgainChangesNothing) {
    IconSheetRig rig(std::nullopt, std::nullopt);
    EXPECT_TRUE(rig.picker->preview()->showsPicture()); // the resource host's phone picture
    // Row 4 of Food is the emoji, so the preview has to change from a picture to text.
    rig.clickCell(4);
    EXPECT_EQ(rig.picker->preview()->icon(), QStringLiteral("\U0001F34E"));
    EXPECT_FALSE(rig.picker->preview()->showsPicture());
    EXPECT_EQ(rig.list()->logic().pickedIndex(), 4);
    // A second tap must not act as a toggle that clears the pick.
    rig.clickCell(4);
    EXPECT_EQ(rig.list()->logic().pickedIndex(), 4);
    // A group title shows that group; the pick stays.
    QListView* groups = rig.list()->groupColumn();
    // Index 1 is Traffic. Its rows replace those of Food in the grid, so the picked icon is
    // checked in the picker's logic and not by its row.
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(groups->model()->index(1, 0)).center());
    KitWindow::settle();
    EXPECT_EQ(rig.shownNames(), QStringList({"Subway", "Bus", "Taxi", "Transit"}));
    EXPECT_EQ(rig.picker->logic().icon(), QStringLiteral("\U0001F34E"));
}

TEST_F(IconPickerSheet, TheKeyboardReachesTheColoursAndTheCells) {
    IconSheetRig rig(std::nullopt, std::nullopt);
    QList<QWidget*> reached;
    rig.picker->colorPicker()->entries().first()->setFocus();
    // 40 presses are an upper bound that leaves room to pass every stop. The focus is noted before
    // each Tab, so the starting colour entry is recorded too.
    for (int i = 0; i < 40; ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.contains(rig.picker->searchField()->field()));
    EXPECT_TRUE(reached.contains(rig.list()->groupColumn()));
    EXPECT_TRUE(reached.contains(rig.grid()));

    ColorPickerEntry* first = rig.picker->colorPicker()->entries().first();
    first->setFocus();
    // The arrows move the focus from entry 0 to 1 to 2, and Return then chooses the focused one.
    // The second key goes to whatever has the focus, since the first entry has lost it by then.
    QTest::keyClick(first, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), rig.picker->colorPicker()->entries()[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rig.picker->colorPicker()->chosenIndex(), 2);

    rig.grid()->setFocus();
    // Gives the arrows a known start: Right moves from row 0 to row 1, Breakfast, which Return
    // picks; another Right reaches row 2, Lunch, which Space picks.
    rig.grid()->setCurrentIndex(rig.grid()->model()->index(0, 0));
    QTest::keyClick(rig.grid(), Qt::Key_Right);
    QTest::keyClick(rig.grid(), Qt::Key_Return);
    EXPECT_EQ(rig.picker->logic().icon(), "ic_cate2_zaocan.png");
    QTest::keyClick(rig.grid(), Qt::Key_Right);
    QTest::keyClick(rig.grid(), Qt::Key_Space);
    EXPECT_EQ(rig.picker->logic().icon(), "ic_cate2_wucan.png");
}

TEST_F(IconPickerSheet, TypingSearchesTheTrimmedTextAndClearingBringsTheGroupsBack) {
    IconSheetRig rig(std::nullopt, std::nullopt);
    QListView* groups = rig.list()->groupColumn();
    // Life is chosen before the search so that the end of the test can tell a return to the
    // earlier group from a return to the first one.
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(groups->model()->index(2, 0)).center());
    QLineEdit* field = rig.picker->searchField()->field();
    QTest::keyClicks(field, "  s ");
    // The search takes effect some time after the typing; the hidden group column marks that its
    // results are shown. They come from the whole library in stored order, and "s" matches in
    // either case, as in Salary and Bus.
    ASSERT_TRUE(testenv::waitUntil([&] { return !rig.list()->groupColumn()->isVisible(); }));
    EXPECT_EQ(rig.shownNames(), QStringList({"Meals", "Breakfast", "Snacks", "Subway", "Bus", "Transit", "Shopping",
                                             "Salary", "Bonus", "Investment"}));
    QTest::mouseClick(rig.picker->searchField()->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return rig.list()->groupColumn()->isVisible(); }));
    EXPECT_EQ(rig.shownNames(), QStringList({"Shopping", "Travel", "Phone", "Other"}));
}

TEST_F(IconPickerSheet, TheGridFollowsTheLayoutClass) {
    // Window sizes with the layout expected for each; ratio is cell width divided by height. 390
    // and 375 lie on two sides of a limit, with 4 and 3 columns.
    const struct {
        int w, h, columns, iconSize;
        double ratio;
    } cases[] = {{1200, 700, 4, 34, 1.2},
                 {390, 800, 4, 34, 1.2},
                 {375, 800, 3, 34, 1.3},
                 {800, 1000, 5, 42, 1.0},
                 {1000, 700, 5, 42, 1.5}};
    for (const auto& c : cases) {
        IconSheetRig rig(std::nullopt, std::nullopt, c.w, c.h);
        const IconGridLayout layout = rig.list()->gridLayout();
        EXPECT_EQ(layout.columns, c.columns) << c.w;
        EXPECT_EQ(layout.iconSize, c.iconSize) << c.w;
        EXPECT_DOUBLE_EQ(layout.ratio, c.ratio) << c.w;
        const QSize cell = rig.grid()->gridSize();
        // Fails when cells are so narrow that one more would fit with space left over: with 4
        // columns, five cell widths have to reach the viewport's width.
        EXPECT_GE(cell.width() * (c.columns + 1), rig.grid()->viewport()->width()) << c.w;
        // Cells have whole pixel sizes, so the ratio can be met only approximately.
        EXPECT_NEAR(double(cell.width()) / cell.height(), c.ratio, 0.05) << c.w;
        // The first row holds exactly that many cells.
        const int top = rig.grid()->visualRect(rig.grid()->model()->index(0, 0)).top();
        EXPECT_EQ(rig.grid()->visualRect(rig.grid()->model()->index(c.columns - 1, 0)).top(), top) << c.w;
        // Food has six icons, so index 5 exists even for the five-column layouts.
        EXPECT_GT(rig.grid()->visualRect(rig.grid()->model()->index(c.columns, 0)).top(), top) << c.w;
    }
}

TEST_F(IconPickerSheet, AThemeSwitchRecoloursAnOpenPicker) {
    IconSheetRig rig(std::nullopt, std::nullopt);
    QWidget* card = rig.picker->findChild<QWidget*>("iconPickerListCard");
    ASSERT_TRUE(card);
    // Halfway across and 4 pixels above the bottom edge; the first comparison below proves that
    // the point shows the plain card colour.
    const QPoint inside(card->width() / 2, card->height() - 4);
    const QColor before = card->grab().toImage().pixelColor(inside);
    EXPECT_EQ(before.rgb(), AppTheme::current().cardColor.rgb());
    themeProvider().set("dblack");
    KitWindow::settle();
    const QColor after = card->grab().toImage().pixelColor(inside);
    // Without this, two themes with the same card colour would let the test pass although nothing
    // was repainted.
    EXPECT_NE(after.rgb(), before.rgb());
    EXPECT_EQ(after.rgb(), AppTheme::current().cardColor.rgb());
}

TEST_F(IconPickerSheet, Screenshots) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        IconSheetRig rig(QStringLiteral("cateic_gouwu.png"), QColor::fromRgba(0xFF326BEB), s.w, s.h);
        const QString name = QString("%1/icon_picker_%2_%3x%4.png").arg(dir, theme).arg(s.w).arg(s.h);
        // An empty description means that the layout check found nothing; otherwise the text
        // itself appears in the failure, next to the picture's path.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(rig.win.window.get(), name)), "")
            << name.toStdString();
    });
}

TEST_F(IconPickerSheet, TheIconSquareShowsAPictureATextOrTheSmile) {
    const QColor hint = AppTheme::current().hintColor;
    const struct {
        const char* what;
        std::optional<QString> icon;
        std::optional<QColor> color;
        bool picture;
        // Left empty where the exact address depends on the resource host; that comparison is then
        // skipped, and the end of the test checks just the file name.
        QString shown;
        // A factor on the colour's own alpha, not the final value: the hint colour may be
        // translucent itself. An opaque colour at 0.15 ends up at 0.15.
        double alpha;
    } cases[] = {
        {"no icon: the phone picture of the resource host", std::nullopt, std::nullopt, true, "", 0.40},
        {"an address", QStringLiteral("https://res.example/a.png"), QColor(0xFF326BEB), true,
         "https://res.example/a.png", 0.15},
        {"one of our pictures", QStringLiteral("cateic_gouwu.png"), QColor(0xFF326BEB), true, "cateic_gouwu.png", 0.15},
        {"an emoji", QStringLiteral("\U0001F34E"), std::nullopt, false, QStringLiteral("\U0001F34E"), 0.40},
        {"empty", QString(), QColor(0xFFDB2323), false, QStringLiteral("\U0001F60A"), 0.15},
    };
    for (const auto& c : cases) {
        // An unset icon and an empty one differ: the first shows the phone picture, the second the
        // smile emoji.
        SetIconWidget w({.icon = c.icon, .color = c.color});
        EXPECT_EQ(w.showsPicture(), c.picture) << c.what;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(w.shownIcon(), c.shown) << c.what;
        }
        const QColor bg = w.shownBackground();
        EXPECT_EQ(bg.rgb(), c.color.value_or(hint).rgb()) << c.what;
        EXPECT_NEAR(bg.alphaF(), c.alpha * c.color.value_or(hint).alphaF(), 0.01) << c.what;
        EXPECT_GE(w.sizeHint().width(), 24 + 24) << c.what;
    }
    EXPECT_TRUE(SetIconWidget({}).shownIcon().endsWith("cate_phone.png"));
}

TEST_F(IconPickerSheet, TheCategoryCellTapsAndShowsTheNameInTheSelectedColour) {
    KitWindow win(390, 800);
    int taps = 0;
    QWidget* cell = category_item::buildCategoryItemBase(win.root, "Meals", QStringLiteral("cateic_yinshi.png"), true,
                                                         QColor(0xFFDB2323), [&] { ++taps; });
    // A child added to a window that is already shown stays hidden until show() is called, and a
    // hidden cell could take neither focus nor clicks as a user would give them.
    cell->setParent(win.root);
    cell->show();
    KitWindow::settle();
    QTest::mouseClick(cell, Qt::LeftButton);
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_Return);
    QTest::keyClick(cell, Qt::Key_Space);
    // One tap each for the mouse, Return and Space.
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(category_item::getCategoryIconSize(), 34);
    EXPECT_EQ(category_item::getCategoryNameColor(true, QColor(0xFFDB2323)), QColor(0xFFDB2323));
    // With no colour of its own, a selected name falls back to the theme's secondary colour, and
    // an unselected icon background to the hint colour, compared without alpha.
    EXPECT_EQ(category_item::getCategoryNameColor(true, std::nullopt), AppTheme::current().scheme.secondary);
    EXPECT_EQ(category_item::getCategoryIconBgColor(false, std::nullopt).rgb(), AppTheme::current().hintColor.rgb());
    EXPECT_EQ(category_item::getCategoryIconColor(true), QColor(Qt::white));
    EXPECT_GE(cell->sizeHint().height(), category_item::cellHeight(34));
}
