/*
 * Checks single kit parts for state, colour and structure: the segmented switch, the spinner,
 * option and tips sheets, and the add button. Tests that need a host open a KitWindow and call
 * settle before looking inside; the others read a widget straight after its constructor. Named
 * children such as optionCheck and loadingDialog are found by object name, so those names are part
 * of what is tested.
 */
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/compat/safe_area_empty.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/image/cached_network_image.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

TEST(SwitchButtonTest, SelectedSegmentIsCardColouredAndEveryTapReportsItsIndex) {
    themeProvider().set("white");
    QList<int> taps;
    SwitchButton<QString> s({"Expense", "Income"}, 0, [&](int i) { taps << i; });
    s.show();
    KitWindow::settle();
    ASSERT_EQ(s.segments().size(), 2);
    auto* first = s.segments()[0];
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(s.segments()[1]->isChecked());
    const QImage img = s.grab().toImage();
    // A point near the top edge at half width samples the segment's fill instead of its text. For
    // an 80 wide segment at the origin it is (40, 3). Widget coordinates match image pixels only
    // at a device pixel ratio of 1.
    const QPoint inFirst = first->geometry().topLeft() + QPoint(first->width() / 2, 3);
    EXPECT_EQ(img.pixelColor(inFirst), AppTheme::current().cardColor);
    EXPECT_EQ(img.pixelColor(s.segments()[1]->geometry().topLeft() + QPoint(s.segments()[1]->width() / 2, 3)),
              AppTheme::current().canvasColor);
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(s.segments()[1], Qt::LeftButton);
    // Tapping the segment that is already selected still reports, so index 0 comes first in the
    // list.
    EXPECT_EQ(taps, (QList<int>{0, 1}));
    EXPECT_TRUE(first->isChecked()); // the page moves the selection, not the tap
    s.segments()[1]->setFocus();
    QTest::keyClick(s.segments()[1], Qt::Key_Return);
    EXPECT_EQ(taps, (QList<int>{0, 1, 1}));
    s.setSelectedIndex(1);
    EXPECT_TRUE(s.segments()[1]->isChecked());
    EXPECT_EQ(s.segments()[1]->accessibleName(), "Income");
}

TEST(SwitchButtonTest, AnIndexOutsideTheItemsSelectsNoneAndNoItemsIsEmpty) {
    // Index 5 lies past the last valid index, 2; the three segments must still be built, with none
    // checked.
    SwitchButton<int> s({1, 2, 3}, 5, [](int) {});
    for (auto* seg : s.segments())
        EXPECT_FALSE(seg->isChecked());
    EXPECT_EQ(s.segments()[2]->text(), "3");
    SwitchButton<QString> none({}, 0, [](int) {});
    EXPECT_EQ(none.sizeHint().height(), 0);
}

TEST(ActivityIndicatorTest, TakesAColourElseTheHintColour) {
    themeProvider().set("white");
    ActivityIndicator plain;
    EXPECT_EQ(plain.shownColor(), AppTheme::current().hintColor);
    ActivityIndicator red(10, QColor(0xFFEB595E));
    EXPECT_EQ(red.shownColor(), QColor(0xFFEB595E));
    themeProvider().set("dblack");
    // The same spinner is read again after the switch, so a colour stored at construction would
    // fail here. The two expectations on plain compare with different themes.
    EXPECT_EQ(plain.shownColor(), AppTheme::current().hintColor);
    themeProvider().set("white");

    KitWindow win;
    RouteHandle loading = showLoadingDialog(win.root);
    KitWindow::settle();
    auto* dialog = win.window->findChild<QWidget*>("loadingDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<ActivityIndicator*>());
    loading.close();
}

TEST(ListSheetParts, EmptyStateShowsThePictureAndNoData) {
    KitWindow win(390, 800);
    AbsListSheetWidget<QString> w;
    w.data = QStringList{};
    w.shrinkWrap = true;
    // The pointer is kept for the lookups below, and the builder passed to openSheet merely hands
    // back this same sheet.
    auto* sheet = new SimpleOptionListSheet(w, {});
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    auto* empty = sheet->findChild<EmptyListHintWidget*>();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    ASSERT_TRUE(empty->picture());
    EXPECT_EQ(empty->hintLabel()->text(), "No data");
}

TEST(ListSheetParts, SelectedRowHasTheCheckCircleInSecondaryAndImagesLoad) {
    KitWindow win(390, 800);
    AbsListSheetWidget<QString> w;
    w.data = QStringList{"One", "Two"};
    w.shrinkWrap = true;
    auto* sheet =
        new SimpleOptionListSheet(w, {.options = {"One", "Two"},
                                      .images = QStringList{"assets/icons/ic_close.svg", "assets/icons/ic_search.svg"},
                                      .selectedIndex = 1});
    openSheet(win.root, [sheet] { return sheet; });
    KitWindow::settle();
    const auto rows = sheet->rowWidgets();
    ASSERT_EQ(rows.size(), 2);
    // Selected index 1 means the second row, so the first must have no child called optionCheck.
    EXPECT_FALSE(rows[0]->findChild<IconView*>("optionCheck"));
    auto* check = rows[1]->findChild<IconView*>("optionCheck");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->glyph(), "check_circle");
    EXPECT_EQ(check->shownColor(), AppTheme::current().scheme.secondary);
    auto* image = rows[0]->findChild<CachedNetworkImage*>("optionImage");
    ASSERT_TRUE(image);
    // The sources are local asset paths, and the picture has to be loaded by the time settle has
    // returned, with no further wait.
    EXPECT_TRUE(image->isLoaded());
    EXPECT_EQ(image->size(), QSize(32, 32));
}

TEST(TipsSheetParts, TheBottomSpacerIsSafeAreaEmpty) {
    IndexTipsListSheet list({.title = "How to import", .items = {"Export"}});
    // Neither sheet is shown, so the spacer has to exist, and in the second sheet have its height
    // of 24, as soon as the constructor ends.
    EXPECT_TRUE(list.findChild<SafeAreaEmpty*>());
    SimpleTipsSheet simple({.title = "About", .text = "Text"});
    auto* spacer = simple.findChild<SafeAreaEmpty*>();
    ASSERT_TRUE(spacer);
    EXPECT_EQ(spacer->height(), 24);
}

TEST(FabButton, ShowsTheRoundedPlusGlyphNotAPlusSign) {
    QAbstractButton* fab = buildFabButton([] {}, {}, "Add a bill");
    EXPECT_TRUE(fab->text().isEmpty());
    EXPECT_FALSE(fab->icon().isNull());
    EXPECT_EQ(fab->accessibleName(), "Add a bill");
    // The button was built without a parent in this test, so nothing else deletes it.
    delete fab;
}
