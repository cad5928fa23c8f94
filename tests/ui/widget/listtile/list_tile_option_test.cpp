/*
 * Checks list rows, option rows with and without an editor, group headings and the right arrow for
 * margins, colours, focus, eliding and input rules. Rows that need a real size are created with
 * new and handed to a RowHost, which shows them in a window and owns them from then on. Input goes
 * in through QTest, and the outcome is read from the widgets, from the shared
 * TextEditingController or from variables that the callbacks capture. Those variables are declared
 * before the host, so they outlive the row that refers to them.
 */
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/focus_node.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_switch_widget.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace list_tile_option_test_impl {

// A shown window of the given width holding one row.
struct RowHost {
    // The layout reparents the row to this window, whose destructor then deletes it. A test must
    // not delete the row itself or use it after the host is gone.
    QWidget window;
    explicit RowHost(QWidget* row, int width = 360) {
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(row);
        // The stretch takes the spare height, so the row is not pulled up to the window's 300.
        col->addStretch(1);
        window.resize(width, 300);
        window.show();
        // Tests read sizes and elided texts right after construction, so the layout has to be
        // finished by then.
        KitWindow::settle();
    }
};

} // namespace list_tile_option_test_impl

TEST(ZVListTileTest, VerticalPaddingFollowsTheTrailingViewAndSubtitle) {
    // The trailing view is a factory, not a widget, because a widget can sit in one parent at a
    // time; it is built when the tile of its case is made.
    struct Case {
        const char* name;
        std::function<QWidget*()> trailing;
        bool subtitle;
        int vertical;
    } cases[] = {
        {"switch", [] { return new ZVSwitchWidget({.value = true, .onChanged = [](bool) {}}); }, false, 8},
        {"semantics switch", [] { return new ExcludeSemanticsSwitch({.value = false}); }, false, 8},
        {"chevron", [] { return new ArrowIndicatorRightWidget(); }, false, 12},
        {"chevron with subtitle", [] { return new ArrowIndicatorRightWidget(); }, true, 8},
    };
    // A switch or a subtitle brings the vertical padding down from 12 to 8, while the horizontal
    // padding stays 12. The layout margins must agree with what padding() says.
    for (const Case& c : cases) {
        ZVListTile tile({.title = QString("Row"),
                         .subTitle = c.subtitle ? std::optional<QString>("Below") : std::nullopt,
                         .trailing = c.trailing()});
        EXPECT_EQ(tile.padding(), QMargins(12, c.vertical, 12, c.vertical)) << c.name;
        EXPECT_EQ(tile.layout()->contentsMargins(), tile.padding()) << c.name;
    }
}

TEST(ZVListTileTest, TapFocusNameAndBackground) {
    int taps = 0;
    auto* tile = new ZVListTile(
        {.title = QString("Currency"), .trailing = new ArrowIndicatorRightWidget(), .onTap = [&] { ++taps; }});
    list_tile_option_test_impl::RowHost host(tile);
    EXPECT_EQ(tile->accessibleName(), "Currency");
    EXPECT_EQ(tile->focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(tile, Qt::LeftButton);
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Space);
    QTest::keyClick(tile, Qt::Key_Return);
    // The click, Space and Return add one tap each.
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(tile->shownBackground(), AppTheme::current().cardColor);
    // Without onTap the tile takes no focus, so it is no Tab stop.
    ZVListTile inert({.title = QString("Shown"), .trailing = new QLabel("v")});
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
}

TEST(LongTrailingTile, EmptyTrailingWidgetsShowTextAndChevron) {
    // An empty widget list counts as no list at all; it must not suppress the text and the
    // chevron.
    auto* tile =
        new ListTileWithLongTrailing({.title = "Remark", .trailingText = QString("Lunch"), .trailingWidgets = {}});
    list_tile_option_test_impl::RowHost host(tile);
    ASSERT_TRUE(tile->trailingLabel());
    ASSERT_TRUE(tile->chevron());
    EXPECT_TRUE(tile->trailingLabel()->isVisible());
    EXPECT_TRUE(tile->chevron()->isVisible());
    EXPECT_EQ(tile->chevron()->shownColor(), AppTheme::current().hintColor);
    EXPECT_EQ(tile->padding(), QMargins(12, 16, 12, 16));

    const QColor red(0xFFEB595E);
    auto* styled = new ListTileWithLongTrailing({.title = "Sum",
                                                 .subTitle = QString("Hint"),
                                                 .trailingText = QString("12"),
                                                 .trailingStyle = TextStyle{red, 14, std::nullopt}});
    list_tile_option_test_impl::RowHost h2(styled);
    // The chevron takes the colour of the trailing style instead of the hint colour, and the
    // subtitle lowers the vertical padding from 16 to 12.
    EXPECT_EQ(styled->chevron()->shownColor(), red);
    EXPECT_EQ(styled->padding(), QMargins(12, 12, 12, 12));

    // A list with a widget in it replaces both parts: the trailing text is ignored, and the
    // accessors for label and chevron return null.
    auto* own = new QLabel("Own");
    auto* widgets =
        new ListTileWithLongTrailing({.title = "W", .trailingText = QString("hidden"), .trailingWidgets = {own}});
    list_tile_option_test_impl::RowHost h3(widgets);
    EXPECT_FALSE(widgets->trailingLabel());
    EXPECT_FALSE(widgets->chevron());
    EXPECT_TRUE(own->isVisible());
}

TEST(LongTrailingTile, TheTrailingTextElidesFirstThenTheTitle) {
    auto* tile = new ListTileWithLongTrailing(
        {.title = "A rather long title here",
         .trailingText = QString("and a much longer trailing value that cannot possibly fit in this row")});
    list_tile_option_test_impl::RowHost host(tile, 360);
    EXPECT_FALSE(tile->titleLabel()->isElided());
    // The title keeps its full width as long as the value can give up room. The shortened value
    // ends in U+2026, the ellipsis character.
    EXPECT_GE(tile->titleLabel()->width(), tile->titleLabel()->fullWidth());
    EXPECT_TRUE(tile->trailingLabel()->isElided());
    EXPECT_TRUE(tile->trailingLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(tile->chevron()->geometry().right(), tile->width());

    // A title wider than the row is cut too, after the value is down to its ellipsis.
    auto* wide = new ListTileWithLongTrailing(
        {.title = "A title so long that on its own it runs well past the right edge of the narrow row it sits in",
         .trailingText = QString("Value")});
    list_tile_option_test_impl::RowHost h2(wide, 360);
    EXPECT_TRUE(wide->titleLabel()->isElided());
    EXPECT_EQ(wide->trailingLabel()->text(), QString(QChar(0x2026)));
    // Even when both texts are cut, title, value and chevron keep their order from left to right
    // and stay inside the row.
    EXPECT_LE(wide->titleLabel()->geometry().right(), wide->trailingLabel()->geometry().left());
    EXPECT_LE(wide->chevron()->geometry().right(), wide->width());
}

TEST(OptionItemTest, EmptySubtitleShowsTheTitleAlone) {
    int taps = 0;
    // An empty subtitle is treated as none, so no label is made that would take up room under the
    // title.
    auto* item =
        new OptionItem("Title", new ArrowIndicatorRightWidget(), {.onTap = [&] { ++taps; }, .subTitle = QString()});
    list_tile_option_test_impl::RowHost host(item);
    EXPECT_FALSE(item->subTitleLabel());
    EXPECT_EQ(item->layout()->contentsMargins(), QMargins(16, 12, 16, 12));
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The trailing widget may be null, and a subtitle with text does get its label.
    OptionItem sub("Title", nullptr, {.subTitle = QString("Under")});
    ASSERT_TRUE(sub.subTitleLabel());
    EXPECT_EQ(sub.subTitleLabel()->text(), "Under");
}

// The one-line field applies the row's input rules as the multi-line one does.
TEST(OptionEditItemTest, NumberFieldRefusesAThirdDecimal) {
    // The row and the test share this controller. Typed text has to reach it, so both the editor
    // and the controller are compared.
    auto c = std::make_shared<TextEditingController>();
    auto* item = new OptionEditItem({.title = "Amount", .controller = c, .isNumber = true});
    list_tile_option_test_impl::RowHost host(item);
    item->lineEdit()->setFocus();
    // The 5 is refused while the text before it stays, so 12.345 ends as 12.34.
    QTest::keyClicks(item->lineEdit(), "12.345");
    EXPECT_EQ(item->lineEdit()->text(), "12.34");
    EXPECT_EQ(c->text(), "12.34");
    // alignment() also carries vertical flags; the mask leaves the horizontal part for the
    // comparison.
    EXPECT_EQ(item->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(OptionEditItemTest, MaxLengthStopsAtTheLimitOrNever) {
    const QString typed = QString(30, QLatin1Char('x'));
    // A maxLength of -1 or 0 sets no limit, so all 30 typed characters stay; with 12 the remaining
    // 18 are dropped. The rule has to hold for one line and for several.
    struct Case {
        int maxLength, maxLines, expect;
    } cases[] = {{12, -1, 12}, {-1, -1, 30}, {0, 1, 30}, {12, 3, 12}, {-1, 3, 30}};
    for (const Case& k : cases) {
        auto c = std::make_shared<TextEditingController>();
        auto* item =
            new OptionEditItem({.title = "Name", .controller = c, .maxLength = k.maxLength, .maxLines = k.maxLines});
        list_tile_option_test_impl::RowHost host(item);
        // field() is used instead of lineEdit() or textBox(), because maxLines decides which kind
        // of editor the row has.
        item->field()->setFocus();
        QTest::keyClicks(item->field(), typed);
        EXPECT_EQ(c->text().size(), k.expect) << k.maxLength << " lines " << k.maxLines;
    }
}

TEST(OptionEditItemTest, MultiLineFieldGrowsToMaxLinesAndReturnSubmits) {
    auto c = std::make_shared<TextEditingController>();
    QStringList submitted;
    auto* item = new OptionEditItem(
        {.title = "Remark", .controller = c, .onSubmitted = [&](const QString& s) { submitted << s; }, .maxLines = 12});
    list_tile_option_test_impl::RowHost host(item, 600);
    ASSERT_TRUE(item->textBox());
    // An empty text still takes up one line.
    EXPECT_EQ(item->shownLines(), 1);
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << QString("line %1").arg(i);
    c->setText(lines.join('\n'));
    // The row needs a layout pass to take its new height before the shown lines are counted.
    KitWindow::settle();
    EXPECT_EQ(item->shownLines(), 5);
    for (int i = 5; i < 20; ++i)
        lines << QString("line %1").arg(i);
    c->setText(lines.join('\n'));
    KitWindow::settle();
    // The text has 20 lines and 12 are shown: the cap limits the height, not the content.
    EXPECT_EQ(item->shownLines(), 12);
    item->textBox()->setFocus();
    QTest::keyClick(item->textBox(), Qt::Key_Return);
    // Return submits all 20 lines and adds no line break of its own.
    EXPECT_EQ(submitted, QStringList{lines.join('\n')});

    auto one = std::make_shared<TextEditingController>(QString("abc"));
    auto* single = new OptionEditItem(
        {.title = "One", .controller = one, .onSubmitted = [&](const QString& s) { submitted << s; }});
    list_tile_option_test_impl::RowHost h2(single);
    ASSERT_TRUE(single->lineEdit());
    single->lineEdit()->setFocus();
    QTest::keyClick(single->lineEdit(), Qt::Key_Return);
    // The list still holds the entry from the multi-line row, so the newest one is compared.
    EXPECT_EQ(submitted.last(), "abc");
}

TEST(OptionEditItemTest, ARowClickFocusesOnlyWithAFocusNode) {
    // Declared before the window, so the rows are destroyed before the node that one of them
    // points to.
    FocusNode node;
    auto* with = new OptionEditItem(
        {.title = "With", .controller = std::make_shared<TextEditingController>(), .focusNode = &node});
    auto* without = new OptionEditItem({.title = "Without", .controller = std::make_shared<TextEditingController>()});
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->addWidget(with);
    col->addWidget(without);
    auto* other = new QLineEdit;
    col->addWidget(other);
    window.resize(400, 300);
    window.show();
    // Keyboard focus belongs to the active window, so the window is activated before focus is
    // checked.
    QApplication::setActiveWindow(&window);
    KitWindow::settle();
    // Focus starts in a third editor, so a click that wrongly moves it can be seen.
    other->setFocus();
    // The clicks land on title labels, since a click on the editor itself could focus it without
    // the row's help. The row without a node goes first, while the focus is still in the third
    // editor.
    QTest::mouseClick(without->titleLabel(), Qt::LeftButton);
    EXPECT_FALSE(without->field()->hasFocus());
    EXPECT_TRUE(other->hasFocus());
    QTest::mouseClick(with->titleLabel(), Qt::LeftButton);
    EXPECT_TRUE(with->field()->hasFocus());
    EXPECT_TRUE(node.hasFocus());
}

TEST(OptionEditItemTest, ClearEmptiesWithOrWithoutOnClearWhichRunsAfter) {
    for (bool withOnClear : {false, true}) {
        auto c = std::make_shared<TextEditingController>(QString("to go"));
        // The marker tells a callback that did not run from one that ran and saw an empty text.
        QString seenInOnClear = "unset";
        OptionEditItem::Options o{.title = "Name", .controller = c, .showClear = true};
        // The callback reads the controller at the moment it runs, so an empty text here proves
        // that the clearing came first.
        if (withOnClear) o.onClear = [&] { seenInOnClear = c->text(); };
        auto* item = new OptionEditItem(o);
        list_tile_option_test_impl::RowHost host(item);
        ASSERT_TRUE(item->clearButton());
        EXPECT_EQ(item->lineEdit()->text(), "to go");
        QTest::mouseClick(item->clearButton(), Qt::LeftButton);
        EXPECT_EQ(c->text(), "");
        EXPECT_EQ(item->lineEdit()->text(), "");
        EXPECT_EQ(seenInOnClear, withOnClear ? QString("") : QString("unset"));
    }
    InputClearButton b({});
    EXPECT_EQ(b.accessibleName(), S::of().a11y_clear());
    EXPECT_EQ(b.accessibleName(), "Clear");
    b.click(); // no controller, no action: nothing happens
}

TEST(OptionEditItemTest, DisabledFieldTakesNoInputAndHasTheDisabledColour) {
    auto c = std::make_shared<TextEditingController>(QString("fixed"));
    auto* item = new OptionEditItem({.title = "Off", .controller = c, .enabled = false, .suffix = new QLabel("CNY")});
    list_tile_option_test_impl::RowHost host(item);
    EXPECT_FALSE(item->field()->isEnabled());
    // A widget's palette() reads the colour group of its present state, so this is the text colour
    // in use while the field is disabled.
    EXPECT_EQ(item->field()->palette().color(QPalette::Text), AppTheme::current().disabledColor);
    EXPECT_EQ(item->layout()->contentsMargins(), QMargins(12, 0, 12, 0));
    auto* on = new OptionEditItem({.title = "On", .controller = c});
    list_tile_option_test_impl::RowHost h2(on);
    EXPECT_EQ(on->field()->palette().color(QPalette::Text), AppTheme::current().scheme.secondary);
    // The left margin is 12 in both rows; the right one is 12 in the disabled row with a suffix
    // and 0 in this enabled row without one.
    EXPECT_EQ(on->layout()->contentsMargins(), QMargins(12, 0, 0, 0));
}

TEST(OptionGroupTest, TopMarginBoldTitleAndNoAccessibility) {
    OptionGroup g({.title = QString("Group")});
    EXPECT_EQ(g.topMargin(), 12);
    // The default top margin of 12 adds to an inner 8, which makes 20; with topMargin set to 0 the
    // inner 8 remains.
    EXPECT_EQ(g.layout()->contentsMargins().top(), 12 + 8);
    // A heading is not a control, so it takes no focus and carries no accessible name.
    EXPECT_EQ(g.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(g.accessibleName().isEmpty());
    EXPECT_EQ(g.titleView()->font().weight(), QFont::Bold);
    OptionGroup joined({.title = QString("Joined"), .topMargin = 0});
    EXPECT_EQ(joined.layout()->contentsMargins().top(), 8);
    OptionGroup built({.titleBuilder = [](const QWidget*) { return new QLabel("Built"); },
                       .trailingBuilder = [](const QWidget*) { return new QLabel("T"); }});
    // titleView() hands back the widget that the builder made, as a plain QWidget, hence the cast.
    EXPECT_EQ(qobject_cast<QLabel*>(built.titleView())->text(), "Built");
}

TEST(ArrowIndicator, DefaultsAndTheBaseBuilder) {
    ArrowIndicatorRightWidget a;
    EXPECT_EQ(a.iconSize(), 17);
    EXPECT_EQ(a.glyph(), "chevron_right");
    EXPECT_EQ(a.shownColor(), AppTheme::current().hintColor);
    EXPECT_EQ(a.focusPolicy(), Qt::NoFocus);
    ArrowIndicatorRightWidget down({.isRight = false});
    EXPECT_EQ(down.glyph(), "expand_more");
    // Built without a parent, the widget has no other owner, so the unique_ptr deletes it.
    std::unique_ptr<QWidget> built(buildArrowIndicator(nullptr, QColor(Qt::red)));
    auto* b = qobject_cast<ArrowIndicatorRightWidget*>(built.get());
    ASSERT_TRUE(b);
    // The builder gives a size of 20 where the default constructor gives 17. Without a colour
    // argument it falls back to the hint colour.
    EXPECT_EQ(b->iconSize(), 20);
    EXPECT_EQ(b->shownColor(), QColor(Qt::red));
    std::unique_ptr<QWidget> plain(buildArrowIndicator(nullptr));
    EXPECT_EQ(qobject_cast<ArrowIndicatorRightWidget*>(plain.get())->shownColor(), AppTheme::current().hintColor);
}
