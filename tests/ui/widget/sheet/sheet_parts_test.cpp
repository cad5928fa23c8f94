/*
 * Checks the parts that sheets are put together from: titles with action buttons, the close
 * button, coloured option rows and the styled bottom buttons. Most parts are built by a function
 * without a parent, so the tests hold them in a unique_ptr and read their properties, style sheets
 * or pixels directly. Only the close button needs an open route, because its default action is to
 * close the sheet around it. Tests that switch the theme set "white" again at the end, since the
 * provider is shared.
 */
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"

#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace sheet_parts_test_impl {

// The icon is solid black, so a test can tell by one pixel whether it was recoloured or drawn at
// all.
QIcon squareIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::black);
    return QIcon(pm);
}

} // namespace sheet_parts_test_impl

using namespace sheet_parts_test_impl;

// Optional parts are left out rather than hidden: without actions or a subtitle the getters return
// null, so callers must check before use.
TEST(SheetTitleWidget, ActionRowOnlyWithActions) {
    SheetTitleWidget bare({.title = "Books"});
    EXPECT_EQ(bare.actionRow(), nullptr);
    EXPECT_EQ(bare.subTitleLabel(), nullptr);
    ASSERT_TRUE(bare.titleLabel());
    EXPECT_EQ(bare.titleLabel()->font().pixelSize(), 18);
    EXPECT_FALSE(bare.titleLabel()->wordWrap());

    int taps = 0;
    // The second action has no text, only an icon, and is identified by its semantic label, which
    // must arrive as the accessible name.
    SheetTitleWidget full({.title = "Books",
                           .subTitle = QString("Choose one"),
                           .actions = {ActionItem{.text = QString("Add"), .onPressed = [&] { ++taps; }},
                                       ActionItem{.icon = squareIcon(), .semanticLabel = QString("Sort")}}});
    ASSERT_TRUE(full.actionRow());
    const QList<QToolButton*> buttons = full.actionRow()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0)->text(), "Add");
    EXPECT_EQ(buttons.at(1)->accessibleName(), "Sort");
    buttons.at(0)->click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(full.subTitleLabel()->text(), "Choose one");
}

TEST(ListSheetActionButton, ContentAndMinimumSizes) {
    struct Case {
        const char* name;
        ActionItem action;
        QSize minimum;
        bool bold;
    };
    // Only an icon without text gets the 48 x 36 minimum; all the others, even the empty action,
    // get 64 x 32. Text is bold unless the icon comes after it. The bold value is not compared for
    // the two cases without text.
    const Case cases[] = {
        {"icon and text", {.text = QString("Edit"), .icon = squareIcon()}, {64, 32}, true},
        {"text then icon", {.text = QString("Edit"), .icon = squareIcon(), .iconAfterText = true}, {64, 32}, false},
        {"text only", {.text = QString("Edit")}, {64, 32}, true},
        {"icon only", {.icon = squareIcon()}, {48, 36}, false},
        {"neither", {}, {64, 32}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(buildListSheetActionButton(c.action));
        auto* b = qobject_cast<QToolButton*>(w.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->minimumSize(), c.minimum);
        if (c.action.text) {
            EXPECT_EQ(b->font().bold(), c.bold);
        }
        if (c.action.icon) {
            EXPECT_EQ(b->iconSize(), QSize(20, 20));
        }
    }

    // A ready view is used as it is, whatever else the action says.
    auto* view = new QLabel("mine");
    // The function returns the very widget it was given, so the unique_ptr now owns the label and
    // it must not be deleted a second time.
    std::unique_ptr<QWidget> shown(buildListSheetActionButton({.text = QString("ignored"), .view = view}));
    EXPECT_EQ(shown.get(), view);
    EXPECT_EQ(view->text(), "mine");
}

TEST(ListSheetActionButton, HighlightedUsesTheSecondaryColour) {
    std::unique_ptr<QWidget> plain(buildListSheetActionButton({.text = QString("A")}));
    std::unique_ptr<QWidget> high(buildListSheetActionButton({.text = QString("A"), .highlighted = true}));
    std::unique_ptr<QWidget> flat(buildListSheetActionButton({.text = QString("A"), .noBorder = true}));
    const QColor s = AppTheme::current().scheme.secondary;
    // The pattern stops after the comma that follows blue. This leaves the alpha open, and the
    // comma ends the number, so a blue of 25 cannot match 255.
    const QString secondary = QString("color:rgba(%1,%2,%3,").arg(s.red()).arg(s.green()).arg(s.blue());
    EXPECT_TRUE(high->styleSheet().contains(secondary));
    EXPECT_FALSE(plain->styleSheet().contains(secondary));
    EXPECT_TRUE(flat->styleSheet().contains("border:none"));
    EXPECT_FALSE(plain->styleSheet().contains("border:none"));
}

TEST(BottomSheetCloseButton, ClosesTheSheetUnlessGivenAnAction) {
    KitWindow win(390, 800);
    int taps = 0;
    BottomSheetCloseButton* own = nullptr;
    // A close button with its own action runs that action and nothing more: the route must still
    // be open after the click.
    const int withTap = openSheet(win.root, [&] {
        own = new BottomSheetCloseButton([&] { ++taps; });
        return own;
    });
    KitWindow::settle();
    QTest::mouseClick(own, Qt::LeftButton, Qt::NoModifier, own->rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(win.nav->isOpen(withTap));
    // The first sheet is still open at this point and has to go before the next one is opened.
    win.nav->pop();

    QWidget* header = nullptr;
    // This header is given no close action, so its close button falls back to closing the route it
    // sits in.
    const int plain = openSheet(win.root, [&] {
        header = buildSimpleSheetHeaderWidget("Title", std::nullopt, ActionItem{.text = QString("More")});
        return header;
    });
    KitWindow::settle();
    auto* close = header->findChild<BottomSheetCloseButton*>();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->toolTip(), S::of().common_close());
    // The extra action comes before the close button.
    auto* more = header->findChild<QToolButton*>();
    ASSERT_TRUE(more);
    EXPECT_LT(more->mapTo(header, QPoint()).x(), close->mapTo(header, QPoint()).x());
    QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
    EXPECT_FALSE(win.nav->isOpen(plain));
}

TEST(SheetOptionColoredItem, ImageWinsOverIconAndTapsRun) {
    int taps = 0;
    std::unique_ptr<QWidget> both(buildSheetOptionColoredItemWidget({.imageUrl = "assets/images/missing.png",
                                                                     .icon = squareIcon(),
                                                                     .title = "Cash",
                                                                     .color = QColor(0xFFEB595E),
                                                                     .onTap = [&] { ++taps; }}));
    auto* lead = both->findChild<QWidget*>("optionLeading");
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->property("imageUrl").toString(), "assets/images/missing.png");
    EXPECT_EQ(lead->size(), QSize(32, 32));
    // The cast may give null and the pixmap may be empty, so the pixel check runs only when there
    // is a picture to look at.
    auto* leadLabel = qobject_cast<QLabel*>(lead);
    // The icon is not drawn: a missing picture shows the cache's crossed box, never the black square.
    if (leadLabel && !leadLabel->pixmap().isNull()) {
        // The sample is taken at half the width and a quarter of the height. A filled square would
        // be opaque there, while the crossed box leaves that spot transparent.
        const QImage shown = leadLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(shown.pixel(shown.width() / 2, shown.height() / 4)), 0);
    }

    std::unique_ptr<QWidget> icon(
        buildSheetOptionColoredItemWidget({.icon = squareIcon(), .title = "Card", .color = QColor(0xFF3792FA)}));
    auto* iconLead = qobject_cast<QLabel*>(icon->findChild<QWidget*>("optionLeading"));
    ASSERT_TRUE(iconLead);
    const QImage drawn = iconLead->pixmap().toImage();
    ASSERT_FALSE(drawn.isNull());
    // The source icon is black, so finding the item's colour in the middle proves that the icon
    // was tinted. Only red, green and blue are compared, not alpha.
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)).rgb(), QColor(0xFF3792FA).rgb());

    // With neither picture nor icon there is no leading widget at all, not an empty one.
    std::unique_ptr<QWidget> none(buildSheetOptionColoredItemWidget({.title = "Other", .color = Qt::red}));
    EXPECT_EQ(none->findChild<QWidget*>("optionLeading"), nullptr);

    // The row needs a real size before it can be clicked; 180, 50 is the middle of 360 x 100, away
    // from the leading picture.
    both->resize(360, 100);
    both->show();
    KitWindow::settle();
    QTest::mouseClick(both.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 50));
    EXPECT_EQ(taps, 1);
}

TEST(SheetBtn, PlainAndPrimaryColoursPerTheme) {
    AppTheme::install();
    for (const char* theme : {"white", "dblack"}) {
        SCOPED_TRACE(theme);
        themeProvider().set(theme);
        // Read after the theme has been set, so the expected fill follows the theme in force. The
        // plain button changes its fill from 255 to 66 per channel, while the primary one keeps
        // the same accent in both.
        const bool dark = AppTheme::current().isDark();
        std::unique_ptr<QPushButton> plain(buildSheetBtn("Cancel", {}, true));
        std::unique_ptr<QPushButton> primary(buildSheetBtn("Confirm", {}));
        EXPECT_TRUE(plain->styleSheet().contains(dark ? "background:rgba(66,66,66," : "background:rgba(255,255,255,"));
        EXPECT_TRUE(primary->styleSheet().contains("background:rgba(46,152,255,"));
        EXPECT_TRUE(primary->styleSheet().contains("border-radius:18px"));
    }
    themeProvider().set("white");
}

// The styled sheet buttons show focus by a ring that stands out from their own fill: the accent on
// a plain button, the colour on the accent on the accent-filled one.
TEST(SheetBtn, AFocusedButtonShowsARingThatContrastsWithItsFill) {
    AppTheme::install();
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        struct Case {
            const char* name;
            QPushButton* button;
        };
        QWidget window;
        auto* col = new QVBoxLayout(&window);
        auto* field = new QLineEdit; // holds the focus while a button is looked at without it
        col->addWidget(field);
        // The buttons have no parent until they are added to the layout; from then on the window
        // owns them and deletes them at the end of each round. They are built after the theme is
        // set, so each round has buttons made for its theme.
        const QList<Case> cases = {{"plain", buildSheetBtn("Cancel", {}, true)},
                                   {"primary", buildSheetBtn("Confirm", {})},
                                   {"full width", buildSimpleSheetConfirmButtonWidget("Save", {})}};
        for (const Case& c : cases)
            col->addWidget(c.button);
        window.resize(300, 200);
        window.show();
        // A widget reports keyboard focus only in an active window, so the window is activated
        // before any focus is set.
        QApplication::setActiveWindow(&window);
        KitWindow::settle();
        for (const Case& c : cases) {
            // Compares the topmost pixel row with the fill five pixels further in, at half the
            // width, where rounded corners play no part. Without a ring both pixels have nearly
            // the same colour and the ratio is close to 1; a visible ring must bring it to 3 or
            // more.
            auto edgeContrast = [&] {
                const QImage img = c.button->grab().toImage();
                const int x = img.width() / 2;
                return contrastRatio(img.pixelColor(x, 0), img.pixelColor(x, 5));
            };
            // Moves the focus away from the buttons first, since the round before left it on one
            // of them.
            field->setFocus();
            KitWindow::settle();
            EXPECT_LT(edgeContrast(), 1.2) << theme << " " << c.name;
            c.button->setFocus();
            KitWindow::settle();
            // Separates a button that did not get the focus from one that got it but drew no ring.
            ASSERT_TRUE(c.button->hasFocus()) << c.name;
            EXPECT_GE(edgeContrast(), 3.0) << theme << " " << c.name;
        }
    }
    themeProvider().set("white");
}
