/*
 * Builds one page holding the bar, buttons, list rows and labels of the kit, then puts it through
 * layout screenshots, a light-to-dark pixel comparison and a walk with the Tab key. A further test
 * starts this same executable as a child process at double scale and compares two icons with their
 * glyphs pixel by pixel. Object names tie the parts together: they key the pixel table and
 * identify the stops of the Tab walk. The theme is state shared by the whole process, so it is set
 * before a page is built and returned to "white" afterwards.
 */
#include "ui/base/base.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/account/avatar_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/compat/compat_line_through_text.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/focus_node.h"
#include "ui/widget/iconwidget/icon_widget.h"
#include "ui/widget/label/colored_label.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_label_widget.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"

#include "ui/icons/icon_set.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace kit_controls_test_impl {

// A page holding every control of the bar, buttons, rows and labels in their states. Named
// widgets are the ones the pixel table and the Tab order look at.
struct ControlsPage {
    // A plain pointer that this struct does not delete; the tests pass it to gotoPage to be shown
    // in the window.
    QWidget* page = new QWidget;
    QList<QWidget*> shown; // every control, for the pixel table
    // Held through shared pointers because each controller is handed to an edit row further down
    // while the page struct keeps its own reference.
    std::shared_ptr<TextEditingController> amount = std::make_shared<TextEditingController>(QString("12.50"));
    std::shared_ptr<TextEditingController> remark =
        std::make_shared<TextEditingController>(QString("Dinner with the team\nsecond line"));

    // Names the control, puts it in the layout and records it in one step, returning the same
    // pointer. Names must be unique on the page: the pixel table is a hash keyed by object name,
    // so a second "tag" would overwrite the first and the size check against shown would fail.
    template <class W>
    W* add(QLayout* l, W* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        l->addWidget(w);
        shown << w;
        return w;
    }

    ControlsPage() {
        page->setObjectName("controlsPage");
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // The two bar actions are built before the bar because it takes them in its constructor.
        // They do not pass through add(), so their names are set by hand and they are appended to
        // shown separately.
        QWidget* help = ZVAppBar::buildSimpleBarAction(page, [] {},
                                                       {.icon = QString("help_outline"), .tooltips = QString("About")});
        QWidget* save = ZVAppBar::buildSimpleBarAction(page, [] {}, {.highLight = true, .title = QString("Save")});
        help->setObjectName("barHelp");
        save->setObjectName("barSave");
        auto* bar = new ZVAppBar({.title = QString("Kit controls"), .actions = {help, save}, .tapScrollToTop = true});
        add(col, bar, "bar");
        shown << help << save;

        auto* scroll = new QScrollArea;
        // The object name comes from the bar's own constant instead of a literal, so the page and
        // the bar cannot drift apart on it.
        scroll->setObjectName(ZVAppBar::kPrimaryScrollName);
        // Lets the body follow the width of the viewport, so the same rows are laid out again for
        // the 390 px window as well as the wide one.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // A scroll area accepts focus by default and would become an extra Tab stop between
        // "barSave" and "secondary", shifting every later entry of the expected order.
        scroll->setFocusPolicy(Qt::NoFocus);
        auto* body = new QWidget;
        body->setObjectName("controlsBody");
        auto* b = new QVBoxLayout(body);
        b->setContentsMargins(16, 12, 16, 16);
        b->setSpacing(8);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        add(buttons, new ZVSecondaryButton("Continue", [] {}), "secondary");
        add(buttons, ZVSecondaryButton::small("Ok", [] {}), "secondarySmall");
        add(buttons, new ZVAlertButton("Delete", [] {}), "alert");
        add(buttons, ZVAlertButton::small("Undo", [] {}), "alertSmall");
        // The trailing stretch takes the spare width, so the buttons are not spread across the
        // row.
        buttons->addStretch(1);
        b->addLayout(buttons);
        auto* buttons2 = new QHBoxLayout;
        buttons2->setSpacing(8);
        // An empty callback is what makes this button inert; the Tab test expects it to be
        // skipped.
        add(buttons2, new ZVSecondaryButton("Disabled", {}), "disabled");
        add(buttons2, new ZVButtonCommon({.text = "Add", .icon = "add", .onPressed = [] {}}), "common");
        // Unlike the button without a callback, a loading button keeps its place in the Tab order,
        // where it is expected as "processBusy=Busy".
        add(buttons2, new ProcessButton("Busy", [] {}, {.fullWidth = false, .loading = true}), "processBusy");
        buttons2->addStretch(1);
        b->addLayout(buttons2);
        add(b, new ProcessButton("Start Login", [] {}), "process");

        auto* group = new QVBoxLayout;
        group->setSpacing(0);
        add(group, new OptionGroup({.title = QString("Rows")}), "group");
        // add() names the tile, not the switch inside it. The switch therefore takes focus with an
        // empty object name and shows up in the Tab list as a bare "=".
        add(group,
            new ZVListTile({.title = QString("Sync on mobile data"),
                            .trailing = new ZVSwitchWidget({.value = true, .onChanged = [](bool) {}})}),
            "tileSwitch");
        add(group,
            new ZVListTile({.title = QString("Currency"),
                            .subTitle = QString("Shown on every amount"),
                            .trailing = new ArrowIndicatorRightWidget(),
                            .onTap = [] {}}),
            "tileChevron");
        add(group,
            new ListTileWithLongTrailing({.title = "Remark",
                                          .trailingText = QString("A long remark that is cut with an ellipsis "
                                                                  "before the title gives way"),
                                          .onTap = [] {},
                                          .withDivider = true}),
            "longTrailing");
        add(group,
            new OptionItem("Reminder", new ArrowIndicatorRightWidget(),
                           {.onTap = [] {}, .subTitle = QString("Every day at 21:00")}),
            "optionItem");
        // The edit rows are named here too, but focus lands on inner widgets, which is why the Tab
        // list shows "optionEditField" and "inputClear" instead of "editAmount".
        add(group,
            new OptionEditItem({.title = "Amount",
                                .controller = amount,
                                .isNumber = true,
                                .hint = QString("0.00"),
                                .showClear = true,
                                .suffix = new QLabel("CNY")}),
            "editAmount");
        add(group,
            new OptionEditItem({.title = "Note", .controller = remark, .hint = QString("Write a note"), .maxLines = 4}),
            "editNote");
        add(group, app_theme::buildListTitle("Book", QString("Daily"), {.onTap = [] {}}), "listTitle");
        b->addLayout(group);

        auto* tags = new QHBoxLayout;
        tags->setSpacing(8);
        add(tags, new ZVLabelWidget({.text = "Refund"}), "tag");
        // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor would ignore: 0x33 is
        // 51, and 51 / 255 gives a 20 % tint behind the opaque text colour.
        add(tags,
            new ColoredLabel({.text = "Debt 30%",
                              .backgroundColor = QColor::fromRgba(0x33EB595E),
                              .textStyle = TextStyle{QColor(0xFFEB595E), 11, std::nullopt}}),
            "colored");
        add(tags, new StatusBadgeWidget({.text = "Running", .color = QColor(0xFF25B87A)}), "badge");
        tags->addStretch(1);
        b->addLayout(tags);

        auto* pics = new QHBoxLayout;
        pics->setSpacing(8);
        add(pics, new IconWidget({.icon = QString(""), .color = QColor(0xFF3792FA)}), "iconEmpty");
        // This code point lies outside the 16-bit range and takes two UTF-16 units in a QString,
        // hence the conversion from a UTF-32 literal.
        add(pics, new IconWidget({.icon = QString::fromUcs4(U"\U0001F697")}), "iconEmoji");
        add(pics, new AvatarWidget(56), "avatar");
        add(pics, new HeaderMoneyItemWidget({.money = 1234.5, .label = "Spending"}), "money");
        pics->addStretch(1);
        b->addLayout(pics);
        add(b, new LineThrough(new QLabel("Reimbursed lunch")), "struck");
        // Together with the short label above, this covers both strike cases: a text that fits and
        // one that is cut.
        add(b,
            new LineThrough(new ElidedLabel("A reimbursed bill whose title is far too long for a narrow window "
                                            "and is cut with an ellipsis")),
            "struckElided");
        b->addStretch(1);
        scroll->setWidget(body);
        // The stretch factor gives the scroll area all the height left under the bar.
        col->addWidget(scroll, 1);
    }
};

// Needs a running application object, since the folder sits beside the executable. mkpath also
// succeeds when the folder already exists, so repeated calls are harmless.
QString dir() {
    const QString d = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(d);
    return d;
}

} // namespace kit_controls_test_impl

TEST(Screenshots, KitControlsInBothThemesAndForms) {
    const QSize sizes[] = {{1200, 700}, {390, 800}};
    for (const char* theme : {"white", "dblack"}) {
        // Set before the page is built, so the controls are created in this theme and the
        // screenshot does not depend on live recolouring, which has its own test.
        themeProvider().set(theme);
        for (const QSize& s : sizes) {
            // Each combination gets a new window and page, so no scroll position, focus or layout
            // carries over from the previous size.
            KitWindow win(s.width(), s.height());
            kit_controls_test_impl::ControlsPage p;
            gotoPage(win.root, p.page);
            KitWindow::settle();
            // The two-argument arg() fills %1 and %2 together, then the numbers fill %3 and %4,
            // giving for example "controls_dblack_390x800.png".
            const QString name = QString("%1/controls_%2_%3x%4.png")
                                     .arg(kit_controls_test_impl::dir(), theme)
                                     .arg(s.width())
                                     .arg(s.height());
            // An empty description means the layout check found nothing; otherwise the text itself
            // appears in the failure next to the picture's path.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
            // Reads the picture back from disk, so a file that was not written yields a null image
            // and fails here. The comparison is in pixels and so expects a device pixel ratio of
            // 1.
            EXPECT_EQ(QImage(name).size(), s);
        }
    }
    themeProvider().set("white");
}

TEST(KitControls, SwitchingToDarkRecoloursEveryControlOfAnOpenPage) {
    themeProvider().set("white");
    // Tall on purpose to the test: a control lying below the window would be copied as blank
    // pixels in both themes and be reported as unchanged.
    KitWindow win(1200, 900);
    kit_controls_test_impl::ControlsPage p;
    gotoPage(win.root, p.page);
    KitWindow::settle();
    // Each control's pixels as the window shows them, over the page behind it.
    const auto table = [&] {
        // The window is grabbed once and each control is cut out of that picture, so translucent
        // controls include the page behind them. The cut-outs use widget coordinates as pixels,
        // which agree at a device pixel ratio of 1.
        const QImage shot = win.window->grab().toImage();
        QHash<QString, QImage> out;
        for (QWidget* w : p.shown)
            out.insert(w->objectName(), shot.copy(QRect(w->mapTo(win.window.get(), QPoint()), w->size())));
        return out;
    };
    const QHash<QString, QImage> light = table();
    themeProvider().set("dblack");
    // Gives the open page time to handle the theme change before the second grab; without it the
    // old colours could still be on screen.
    KitWindow::settle();
    const QHash<QString, QImage> dark = table();
    themeProvider().set("white");
    // Names are collected instead of asserted one at a time, so a single failure lists every
    // control that kept its old pixels.
    QStringList unchanged;
    for (QWidget* w : p.shown)
        if (light.value(w->objectName()) == dark.value(w->objectName())) unchanged << w->objectName();
    EXPECT_EQ(unchanged, QStringList{});
    // The table holds one entry per name, so equal counts prove that no two controls share a name
    // and hide each other.
    EXPECT_EQ(light.size(), p.shown.size());
}

TEST(KitControls, TabReachesEveryTappableControlInOrderWithItsName) {
    themeProvider().set("white");
    KitWindow win(1200, 900);
    kit_controls_test_impl::ControlsPage p;
    gotoPage(win.root, p.page);
    // QApplication::focusWidget() reports the focus of the active window, so without activation
    // the walk would have no starting widget.
    QApplication::setActiveWindow(win.window.get());
    KitWindow::settle();
    QWidget* first = p.page->findChild<QWidget*>("barHelp");
    first->setFocus(Qt::TabFocusReason);
    QStringList names;
    QWidget* start = QApplication::focusWidget();
    ASSERT_EQ(start, first);
    // The limit of 40 steps ends the walk even if Tab gets stuck or circles without coming back to
    // the first control.
    for (int i = 0; i < 40; ++i) {
        QWidget* f = QApplication::focusWidget();
        // Recorded before the key press, so the list begins with "barHelp" and, when Tab wraps
        // round to it, the loop stops before adding it twice.
        names << f->objectName() + "=" + f->accessibleName();
        QTest::keyClick(f, Qt::Key_Tab);
        if (QApplication::focusWidget() == start) break;
    }
    const QStringList expected{
        "barHelp=About",
        "barSave=Save",
        "secondary=Continue",
        "secondarySmall=Ok",
        "alert=Delete",
        "alertSmall=Undo",
        "common=Add",
        "processBusy=Busy",
        "process=Start Login",
        "=", // the row's switch: named by the switch itself
        "tileChevron=Currency",
        "longTrailing=Remark",
        "optionItem=Reminder",
        "optionEditField=Amount",
        "inputClear=Clear",
        "optionEditField=Note",
        "listTitle=Book",
    };
    // The switch names itself from its row in the screens; here it only has to be reached.
    ASSERT_GE(names.size(), expected.size()) << names.join(", ").toStdString();
    // Compares the leading part of the walk; further stops after "listTitle" are allowed, while
    // too few were already ruled out by the assertion above.
    QStringList got = names.mid(0, expected.size());
    // Slot 9, counted from zero, is the switch, and overwriting it ignores whatever accessible
    // name it has. A missing switch is still caught: "tileChevron" would move into slot 9 and
    // "longTrailing" into slot 10, where "tileChevron" is expected.
    got[9] = "=";
    EXPECT_EQ(got, expected) << names.join(", ").toStdString();
    // Inert parts never take focus.
    for (const char* inert : {"group", "tag", "colored", "badge", "iconEmpty", "avatar", "money", "struck", "disabled"})
        EXPECT_FALSE(names.join(',').contains(QString::fromLatin1(inert) + "=")) << inert;
}

namespace kit_controls_test_impl {

// Pixels where the shown picture differs from the glyph drawn at 48 device pixels.
int differsFromGlyph(QWidget* w, QRect logicalBox, const QString& glyph) {
    // An opaque white host makes the antialiased edges blend with the same background as the
    // reference image below. It lives on the stack and becomes the parent of the widget, so it
    // deletes the widget on return: callers pass a heap widget and must not use it afterwards.
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    // Reparented before the host is shown, so the widget becomes visible together with it and
    // needs no show() of its own.
    w->setParent(&host);
    host.resize(w->size());
    // Away from the pointer, so no hover wash is drawn.
    QCursor::setPos(0, 0);
    host.move(200, 200);
    host.show();
    QCoreApplication::processEvents();
    const double dpr = host.devicePixelRatioF();
    // The grab is in device pixels. Both images use RGB32, so the comparison is on colour with no
    // alpha involved.
    const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage want(48, 48, QImage::Format_RGB32);
    want.fill(Qt::white);
    {
        QPainter p(&want);
        // The glyph is rendered directly at 48, not enlarged from 24, so a widget that merely
        // stretched a small bitmap would differ along its edges.
        p.drawImage(0, 0, IconSet::render(glyph, 48, Qt::black, 1));
    }
    // Converts the box to device pixels: a bar icon at (8, 8) starts at (16, 16) when the ratio is
    // 2, and its 24 px side covers the 48 pixels compared below.
    const QPoint at = logicalBox.topLeft() * dpr;
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            differing += shown.pixel(at.x() + x, at.y() + y) != want.pixel(x, y);
    // Any ratio other than 2 yields -1, so a run in which the scale factor did not take effect
    // cannot be mistaken for zero differences.
    return dpr == 2.0 ? differing : -1;
}

} // namespace kit_controls_test_impl

// At QT_SCALE_FACTOR=2: the bar's 24 px icon and a 24 px chevron are their glyphs at 48 px.
ZELVO_CHILD_TASK("kit.controls_at_scale_two") {
    auto* bar =
        new ZVBarIconButton({.glyph = "arrow_back", .color = [](const ThemeData&) { return QColor(Qt::black); }});
    // The box skips the 8 px between the button's edge and its icon; the chevron below has no such
    // inset and is compared from its corner.
    const int barDiff = kit_controls_test_impl::differsFromGlyph(bar, QRect(8, 8, 24, 24), "arrow_back");
    auto* chevron = new ArrowIndicatorRightWidget({.size = 24, .color = QColor(Qt::black)});
    const int chevronDiff = kit_controls_test_impl::differsFromGlyph(chevron, QRect(0, 0, 24, 24), "chevron_right");
    // The parent test searches stderr for this exact wording, so the format and the string it
    // looks for must change together.
    std::fprintf(stderr, "bar %d chevron %d\n", barDiff, chevronDiff);
    // Leaves the child process at once with 0 if both counts are zero; a count of -1 also ends in
    // 1.
    std::exit(barDiff == 0 && chevronDiff == 0 ? 0 : 1);
}

TEST(KitControls, IconsAreTheirGlyphsAtTwiceTheSizeOnAScaleTwoScreen) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads this variable while the application starts, so the running test process cannot
    // switch its own scale and a child has to be launched.
    env.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("kit.controls_at_scale_two"));
    // False after 60 seconds or if the child could not start, and the assertion then stops before
    // its output is read.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << err.toStdString();
    // The exit code alone would also be 0 for a child that ended without running the task, so the
    // printed counts are required as well.
    EXPECT_TRUE(err.contains("bar 0 chevron 0")) << err.toStdString();
}
