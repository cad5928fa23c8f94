/*
 * Checks the tips sheets: numbered lists, lists with picture and subtitle, lists of ready widgets,
 * and a sheet with a single text. Sheets are built on the stack when only their parts are looked
 * at, and opened with openSheet when clicks and closing matter. Closing is left to the header's
 * close button or to the action itself: the confirm action is given the sheet and may pass it to
 * closeSheetOf. One test fills the image cache on disk beforehand, and the theme test puts "white"
 * back when done.
 */
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tips_sheet_test_impl {

// Gives an empty string when the row is not a ListItemWidget or its content is not a label, so a
// wrong row type shows up as a text mismatch instead of a crash.
QString rowText(QWidget* row) {
    auto* item = qobject_cast<ListItemWidget*>(row);
    auto* l = item ? qobject_cast<QLabel*>(item->content()) : nullptr;
    return l ? l->text() : QString();
}

void clickClose(QWidget* sheet) {
    auto* close = sheet->findChild<BottomSheetCloseButton*>();
    // A failed ASSERT returns from this helper only. The calling test goes on, and its own check
    // that the route is closed then fails too.
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
}

} // namespace tips_sheet_test_impl

using namespace tips_sheet_test_impl;

TEST(TipsListSheet, IndexRowsAreNumberedFromOne) {
    // The items are plain texts; the numbers are made by the sheet from the position, so the first
    // row is "1", not "0".
    IndexTipsListSheet sheet({.title = "How to import", .items = {"Export the bills", "Open the file", "Confirm"}});
    const QList<QWidget*> rows = sheet.rows();
    ASSERT_EQ(rows.size(), 3);
    QStringList numbers, texts;
    for (QWidget* r : rows) {
        auto* item = qobject_cast<ListItemWidget*>(r);
        ASSERT_TRUE(item);
        numbers << item->numberText();
        texts << rowText(r);
    }
    EXPECT_EQ(numbers, QStringList({"1", "2", "3"}));
    EXPECT_EQ(texts, QStringList({"Export the bills", "Open the file", "Confirm"}));
    auto* title = sheet.header()->findChild<QLabel*>("sheetTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "How to import");
    EXPECT_TRUE(sheet.header()->findChild<BottomSheetCloseButton*>());
}

TEST(TipsListSheet, ButtonsByTheirTexts) {
    struct Case {
        std::optional<QString> confirm, second;
        bool hasConfirm, hasSecond;
    };
    // The two texts follow different rules. The confirm button depends on whether a text is given
    // at all, the second button on whether it is not empty. The last case shows that the second
    // button does not need the first.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false},
        {QString(""), QString(""), true, false}, // an empty confirm text still shows the button
        {QString("OK"), QString("Later"), true, true},
        {std::nullopt, QString("Later"), false, true},
    };
    for (const auto& c : cases) {
        // A text that is not given shows as "-" in the trace, so it can be told from an empty one.
        SCOPED_TRACE(c.confirm.value_or("-").toStdString() + "/" + c.second.value_or("-").toStdString());
        IndexTipsListSheet sheet({.title = "T", .items = {"a"}, .confirmText = c.confirm, .secondText = c.second});
        EXPECT_EQ(sheet.confirmButton() != nullptr, c.hasConfirm);
        EXPECT_EQ(sheet.secondButton() != nullptr, c.hasSecond);
        if (c.hasConfirm) {
            EXPECT_EQ(sheet.confirmButton()->text(), *c.confirm);
        }
        if (c.hasSecond) {
            EXPECT_EQ(sheet.secondButton()->text(), *c.second);
        }
    }
}

TEST(TipsListSheet, ButtonsRunTheirActionsAndOnlyTheActionsClose) {
    KitWindow win(390, 800);
    QWidget* confirmedWith = nullptr;
    int seconds = 0;
    IndexTipsListSheet* sheet = nullptr;
    const int id = openSheet(win.root, [&] {
        sheet = new IndexTipsListSheet({.title = "Tips",
                                        .items = {"One", "Two"},
                                        .confirmText = QString("Got it"),
                                        .secondText = QString("Not now"),
                                        .onConfirm = [&](QWidget* s) { confirmedWith = s; },
                                        .onSecond = [&] { ++seconds; }});
        return sheet;
    });
    KitWindow::settle();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    QTest::mouseClick(sheet->secondButton(), Qt::LeftButton);
    EXPECT_EQ(seconds, 1);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmedWith, sheet);
    // Neither button closes the sheet by itself: after both clicks the route is still open.
    EXPECT_TRUE(win.nav->isOpen(id));

    // The header's close button closes the sheet.
    clickClose(sheet);
    EXPECT_FALSE(win.nav->isOpen(id));
}

TEST(TipsListSheet, ConfirmActionClosesTheSheetItIsGiven) {
    // The two widths lie on either side of 1100: 390 gives a bottom sheet, 1200 a dialog. The
    // confirm action must find and close the route in both.
    for (int width : {390, 1200}) {
        SCOPED_TRACE(width);
        KitWindow win(width, 800);
        bool closedFirst = false;
        const int id = openSheet(win.root, [&] {
            return new IndexTipsListSheet(
                {.title = "Tips", .items = {"One"}, .confirmText = QString("OK"), .onConfirm = [&](QWidget* s) {
                     // The result is kept to show that closeSheetOf found something to close when
                     // given the sheet itself.
                     closedFirst = closeSheetOf(s);
                 }});
        });
        KitWindow::settle();
        EXPECT_EQ(qobject_cast<ZVDialogReact*>(win.nav->topContent()) != nullptr, width >= 1100);
        // The sheet is looked up as a child, because the route's top content is a wrapper around
        // it at either width.
        auto* sheet = win.nav->topContent()->findChild<IndexTipsListSheet*>();
        ASSERT_TRUE(sheet);
        // As small as its content: well below the bottom sheet's largest height.
        EXPECT_LT(sheet->height(), 400);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(closedFirst);
        EXPECT_FALSE(win.nav->isOpen(id));
    }
}

TEST(TipsListSheet, TileRowsShowImageAndSubtitleOnlyWhenGiven) {
    // The picture is already in the image cache's folder, so no download starts.
    const QString url = "https://img.example.invalid/a.png";
    // The cache decides where the picture of this address lives on disk. The folder may not exist
    // yet, so it is made before saving.
    const QString file = NetworkImageCache::instance().diskFile(url);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file, "PNG"));
    // Drops pictures held in memory, so the one shown has to be read from the file just written.
    NetworkImageCache::instance().clearMemory();

    TileTipsListSheet sheet(
        {.title = "Where to find it",
         .items = {{"Bill list", QString("Swipe left"), QString("https://img.example.invalid/a.png")},
                   {"Settings", std::nullopt, std::nullopt}}});
    ASSERT_EQ(sheet.rows().size(), 2);
    auto* first = qobject_cast<TileTipsItemWidget*>(sheet.rows().at(0));
    auto* second = qobject_cast<TileTipsItemWidget*>(sheet.rows().at(1));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->imageView());
    EXPECT_EQ(first->imageView()->size(), QSize(32, 32));
    EXPECT_EQ(first->imageView()->property("imageUrl").toString(), url);
    auto* image = qobject_cast<NetworkImageWrapper*>(first->imageView());
    ASSERT_TRUE(image);
    // Loading finishes later through the event loop, so the pixels must not be read before this.
    ASSERT_TRUE(testenv::waitUntil([&] { return image->isLoaded(); }));
    // First the loaded picture itself is checked, then what the widget paints, at the middle of
    // its 32 x 32 area. The second check would catch a picture that was loaded but never drawn.
    EXPECT_EQ(image->image().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image->grab().toImage().pixelColor(16, 16).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(first->titleLabel()->text(), "Bill list");
    EXPECT_EQ(first->titleLabel()->font().weight(), QFont::Medium);
    ASSERT_TRUE(first->subtitleLabel());
    EXPECT_EQ(first->subtitleLabel()->text(), "Swipe left");
    // A picture or subtitle that is not given leaves no widget behind, so these getters can return
    // null.
    EXPECT_EQ(second->imageView(), nullptr);
    EXPECT_EQ(second->subtitleLabel(), nullptr);
}

TEST(TipsListSheet, ViewItemsAreShownUnchanged) {
    auto* view = new QPushButton("Open settings");
    // The button is put into the row as it is, without a label around it, and the row still gets
    // its number.
    BaseTipsListSheet<QWidget*> sheet({.title = "T", .items = {view}});
    auto* row = qobject_cast<ListItemWidget*>(sheet.rows().at(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content(), view);
    EXPECT_EQ(row->numberText(), "1");

    BaseTipsListSheet<int> numbers({.title = "T", .items = {7, 8}});
    // The row at index 1 carries the number 2, while its text is the item 8, so the two cannot be
    // mixed up here. A number as item is turned into text.
    EXPECT_EQ(rowText(numbers.rows().at(1)), "8");
}

TEST(TipsListSheet, SecondButtonFollowsTheHintColourOfTheTheme) {
    AppTheme::install();
    themeProvider().set("white");
    IndexTipsListSheet sheet({.title = "T", .items = {"a"}, .secondText = QString("Later")});
    // Reads the hint colour at the time of the call, so the same check serves before and after the
    // theme changes.
    auto hintIn = [&] {
        const QColor c = AppTheme::current().hintColor;
        return sheet.secondButton()->styleSheet().contains(
            QString("rgba(%1,%2,%3,").arg(c.red()).arg(c.green()).arg(c.blue()));
    };
    EXPECT_TRUE(hintIn());
    themeProvider().set("dblack");
    // The check that follows says something only if the hint colour has really changed. Were it
    // the same, a button that kept its old style would pass.
    ASSERT_NE(AppTheme::current().hintColor, ThemeBuilder::getThemeData(0).hintColor);
    EXPECT_TRUE(hintIn());
    themeProvider().set("white");
}

// The single-text sheet follows the same rule as the list sheets: its button runs the action with
// the sheet and leaves the route open, and the header's close button closes it.
TEST(SimpleTipsSheet, TextButtonAndClose) {
    KitWindow win(390, 800);
    QWidget* tappedWith = nullptr;
    SimpleTipsSheet* sheet = nullptr;
    const int id = openSheet(win.root, [&] {
        sheet = new SimpleTipsSheet({.title = "About budgets",
                                     .text = "Budgets <b>reset</b> monthly.\nUnused money is not carried over.",
                                     .buttonText = QString("Understood"),
                                     .onButton = [&](QWidget* s) { tappedWith = s; }});
        return sheet;
    });
    KitWindow::settle();
    ASSERT_TRUE(sheet);
    // The getter returns the text as it was given; the escaping happens only in the label, whose
    // rich text is needed for the line height checked below.
    EXPECT_EQ(sheet->text(), "Budgets <b>reset</b> monthly.\nUnused money is not carried over.");
    // Markup in the text is shown as typed.
    EXPECT_TRUE(sheet->textLabel()->text().contains("&lt;b&gt;reset&lt;/b&gt;"));
    EXPECT_TRUE(sheet->textLabel()->text().contains("line-height:160%"));
    ASSERT_TRUE(sheet->button());
    EXPECT_EQ(sheet->button()->text(), "Understood");
    // The button fills the width of the sheet, less its margins.
    EXPECT_GE(sheet->button()->width(), sheet->width() - 40);
    QTest::mouseClick(sheet->button(), Qt::LeftButton);
    EXPECT_EQ(tappedWith, sheet);
    EXPECT_TRUE(win.nav->isOpen(id));
    clickClose(sheet);
    EXPECT_FALSE(win.nav->isOpen(id));

    // Without a button text no button is made, so button() can be null.
    SimpleTipsSheet plain({.title = "T", .text = "No button"});
    EXPECT_EQ(plain.button(), nullptr);
}
