/*
 * Opens sheets, dialogs and toasts in a real test window and drives them with simulated clicks and
 * keys. Each popup is a route on the window's navigator, so the tests read its depth and top
 * content to see what is open and use route ids or handles to tell one popup from another.
 * KitWindow::settle() comes between opening a popup and inspecting it. Much of what is checked is
 * order: a dialog leaves the navigator before its callback runs, and an awaited dialog ends its
 * task once, whichever way it is closed.
 */
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace dialog_test_impl {

// Builds a fresh label per call, as the sheet asks for its body through this function. The object
// name lets a test find the body in either form, sheet or dialog.
QWidget* sheetView() {
    auto* l = new QLabel("sheet body");
    l->setObjectName("sheetBody");
    return l;
}

// The options are taken by value, so they live in the coroutine across the wait. The context and
// the done flag are plain pointers and must stay valid until the sheet has closed.
QCoro::Task<void> awaitSheet(QWidget* ctx, SheetOptions o, bool* done) {
    co_await showSheet(ctx, sheetView, o);
    *done = true;
}

} // namespace dialog_test_impl

using namespace dialog_test_impl;

TEST(ShowSheet, FormFollowsTheWindowWidth) {
    struct Case {
        int width;
        bool asDialog;
        bool expectDialog;
    };
    // From 1100 up the sheet becomes a dialog by itself; at 1099 and below showAsDialog decides.
    // The first two rows sit on both sides of that limit.
    const Case cases[] = {{1100, false, true}, {1099, false, false}, {375, true, true}, {375, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        KitWindow win(c.width, 800);
        bool done = false;
        // The task can't be awaited here, because it ends only when the sheet closes and that is
        // done further down. Detaching lets it run beside the test.
        detach(awaitSheet(win.root, {.showAsDialog = c.asDialog}, &done), "sheet");
        KitWindow::settle();
        QWidget* top = win.nav->topContent();
        ASSERT_TRUE(top);
        EXPECT_EQ(qobject_cast<ZVDialogReact*>(top) != nullptr, c.expectDialog);
        QWidget* body = top->findChild<QWidget*>("sheetBody");
        ASSERT_TRUE(body);
        if (!c.expectDialog) {
            // QRect::bottom() is top + height - 1, so a sheet flush with the lower edge of an 800
            // high navigator ends at 799.
            EXPECT_EQ(top->geometry().bottom(), win.nav->height() - 1);
        } // at the bottom edge
        EXPECT_FALSE(done);
        // The key goes to the body and not to the route, so the sheet must also react when focus
        // is inside its content. The flag is checked without settling: closing resumes the
        // awaiting task within the key event.
        QTest::keyClick(body, Qt::Key_Escape);
        EXPECT_TRUE(done);
    }
}

TEST(ShowSheet, DialogInsetsAndFullHeightBounds) {
    // 375 is the last width with narrow side insets. One pixel more raises left and right from 24
    // to 40, while top and bottom stay at 24.
    KitWindow small(375, 800);
    EXPECT_EQ(ZVDialogReact::defaultInsetPadding(small.root), QMargins(24, 24, 24, 24));
    small.resize(376, 800);
    EXPECT_EQ(ZVDialogReact::defaultInsetPadding(small.root), QMargins(40, 24, 40, 24));

    KitWindow phone(390, 800);
    // The body is a single short line, so reaching 320 shows that full height sets a minimum of
    // its own and does not follow the content. The upper bound leaves part of the 800 high window
    // uncovered.
    openSheet(phone.root, [] { return new QLabel("short"); }, {.isFullHeight = true});
    KitWindow::settle();
    const int h = phone.nav->topContent()->height();
    EXPECT_GE(h, 320);
    EXPECT_LE(h, 720);
}

// Short choices keep one line on a phone and on a desktop window; the dialog stays inside a
// narrow window.
TEST(SimpleOptionsDialog, ShortChoicesKeepOneLine) {
    for (const int width : {1200, 390, 300}) {
        SCOPED_TRACE(width);
        KitWindow win(width, 700);
        showSimpleOptionsDialog(win.root, "Options", std::nullopt,
                                {{"Hidden Books", [] {}}, {"Change to level 2", [] {}}, {"View Statistics", [] {}}});
        KitWindow::settle();
        QWidget* top = win.nav->topContent();
        ASSERT_TRUE(top);
        // At 300 the dialog has to shrink to the window, and the texts must still not wrap.
        EXPECT_LE(top->width(), width);
        const auto labels = top->findChildren<QLabel*>("optionText");
        ASSERT_EQ(labels.size(), 4); // the three and Cancel
        // One font line plus 2 pixels of slack is allowed; a label that wrapped would need about
        // two lines and fail.
        for (QLabel* l : labels)
            EXPECT_LE(l->height(), l->fontMetrics().height() + 2) << l->text().toStdString();
    }
}

TEST(ConfirmDialog, ConfirmClosesFirstSoTheCallbackCanOpenAnother) {
    KitWindow win(800, 700);
    // Starts at -1, so a callback that never ran can't pass for one that saw depth 0.
    int depthInCallback = -1;
    int secondId = 0;
    ZVDialogReact::Options o;
    o.message = "Delete?";
    o.withCancel = true;
    o.withConfirm = true;
    o.onConfirm = [&] {
        depthInCallback = win.nav->depth();
        ZVDialogReact::Options next;
        next.message = "Done";
        next.withConfirm = true;
        // Opens a second route from inside the first one's callback. If the first dialog closed
        // after this point, closing the top route could take the new dialog instead.
        secondId = showZVDialog(win.root, new ZVDialogReact(next));
    };
    auto* d = new ZVDialogReact(o);
    showZVDialog(win.root, d);
    KitWindow::settle();
    // No title was given, so the dialog falls back to this default.
    EXPECT_EQ(d->titleLabel()->text(), "Tips");
    // The whole body fits in the dialog.
    const QPoint buttonEnd = d->confirmButton()->mapTo(d, d->confirmButton()->rect().bottomRight());
    EXPECT_TRUE(d->rect().contains(buttonEnd));
    // The positions are mapped into the dialog first, since coordinates of widgets with different
    // parents can't be compared directly.
    EXPECT_GT(d->messageLabel()->mapTo(d, QPoint(0, 0)).y(), d->titleLabel()->mapTo(d, QPoint(0, 0)).y());
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    // Zero means the first route was already gone when the callback began. Only the second is left
    // afterwards, which makes the depth 1.
    EXPECT_EQ(depthInCallback, 0);
    EXPECT_TRUE(win.nav->isOpen(secondId));
    EXPECT_EQ(win.nav->depth(), 1);
}

TEST(ConfirmDialog, ButtonsFollowTheFlags) {
    KitWindow win;
    ZVDialogReact::Options none;
    none.message = "m";
    // With neither flag set no button is made, but the row that would hold them still exists, so
    // callers can rely on buttonRow().
    ZVDialogReact bare(none);
    EXPECT_FALSE(bare.confirmButton());
    EXPECT_FALSE(bare.cancelButton());
    EXPECT_TRUE(bare.buttonRow());

    ZVDialogReact::Options custom;
    auto* content = new QLabel("content");
    // Custom content replaces the whole body: the title and confirm flag set below have no effect,
    // and the matching accessors return null.
    custom.content = content;
    custom.title = "ignored";
    custom.withConfirm = true;
    ZVDialogReact withContent(custom);
    EXPECT_EQ(withContent.body(), content);
    EXPECT_FALSE(withContent.confirmButton());
    EXPECT_FALSE(withContent.titleLabel());
}

TEST(ShowDialogReact, ConfirmCancelAndOutsideEachEndTheTask) {
    // The last two ways send the same key; what differs is whether the options allow dismissal
    // from outside.
    enum class Way { Confirm, Cancel, Outside, OutsideRefused };
    for (Way way : {Way::Confirm, Way::Cancel, Way::Outside, Way::OutsideRefused}) {
        SCOPED_TRACE(int(way));
        KitWindow win(800, 700);
        QStringList calls;
        bool ended = false;
        platform_utils::DialogReactOptions o;
        o.confirmCallback = [&] {
            calls << QStringLiteral("confirm");
            EXPECT_EQ(win.nav->depth(), 0); // closed before the callback runs
        };
        o.cancelCallback = [&] { calls << QStringLiteral("cancel"); };
        o.barrierDismissible = way != Way::OutsideRefused;
        // The closure is kept in a variable because a coroutine lambda reads its captures through
        // the closure object. Calling a temporary would leave the resumed body with dangling
        // captures.
        auto run = [&]() -> QCoro::Task<void> {
            co_await platform_utils::showDialogReact(win.root, QStringLiteral("Delete"), QStringLiteral("Sure?"), o);
            ended = true;
        };
        // A QCoro task starts running at once, so the dialog is already requested here and the
        // coroutine is suspended until it closes.
        auto task = run();
        KitWindow::settle();
        auto* d = win.nav->topContent()->findChild<ZVDialogReact*>();
        // findChild() looks at descendants only, so a top content that is itself the dialog needs
        // the cast.
        if (!d) d = qobject_cast<ZVDialogReact*>(win.nav->topContent());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->titleLabel()->text(), "Delete");
        // The options give no button texts, so these are the defaults.
        EXPECT_EQ(d->confirmButton()->text(), QStringLiteral("确定"));
        EXPECT_EQ(d->cancelButton()->text(), QStringLiteral("取消"));
        switch (way) {
        case Way::Confirm: QTest::mouseClick(d->confirmButton(), Qt::LeftButton); break;
        case Way::Cancel: QTest::mouseClick(d->cancelButton(), Qt::LeftButton); break;
        case Way::Outside:
        // Escape follows the same rule as a tap outside: it closes the dialog only when
        // barrierDismissible is set.
        case Way::OutsideRefused: QTest::keyClick(d, Qt::Key_Escape); break;
        }
        KitWindow::settle();
        switch (way) {
        case Way::Confirm: EXPECT_EQ(calls, QStringList{"confirm"}); break;
        case Way::Cancel: EXPECT_EQ(calls, QStringList{"cancel"}); break;
        case Way::Outside: EXPECT_TRUE(calls.isEmpty()); break;
        case Way::OutsideRefused: EXPECT_TRUE(calls.isEmpty()); break;
        }
        // Dismissing from outside calls neither callback but still ends the task; otherwise the
        // awaiting code would hang. When dismissal is refused, the task stays suspended and the
        // route stays open.
        EXPECT_EQ(ended, way != Way::OutsideRefused);
        EXPECT_EQ(win.nav->depth(), way == Way::OutsideRefused ? 1 : 0);
        // A refused dialog still answers its buttons. Ending it here also lets the coroutine
        // finish while the locals it refers to are alive.
        if (way == Way::OutsideRefused) {
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            KitWindow::settle();
            EXPECT_TRUE(ended);
        }
    }
}

TEST(ShowDialogReact, FlagsAndMessageWidget) {
    KitWindow win;
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = QStringLiteral("Got it");
    // A message widget takes the place of the text message, so the dialog makes no message label
    // even though the widget is itself a QLabel.
    o.messageWidget = new QLabel("custom");
    o.messageWidget->setObjectName("customMessage");
    auto task = platform_utils::showDialogReact(win.root, std::nullopt, std::nullopt, o);
    KitWindow::settle();
    auto* d = win.nav->topContent()->findChild<ZVDialogReact*>();
    if (!d) d = qobject_cast<ZVDialogReact*>(win.nav->topContent());
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->cancelButton());
    EXPECT_EQ(d->confirmButton()->text(), "Got it");
    EXPECT_TRUE(d->findChild<QLabel*>("customMessage"));
    EXPECT_FALSE(d->messageLabel());
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);
}

TEST(TextFieldDialog, ConfirmPassesTheRawTextAndCancelDoesNot) {
    KitWindow win;
    QStringList got;
    // A controller that is passed in supplies the starting text and wins over the initial text
    // argument, hence "ignored" below.
    auto controller = std::make_shared<TextEditingController>("from controller");
    TextFieldDialogOptions o;
    o.textController = controller;
    auto h = openTextFieldAlertDialog(
        win.root, QString("Name"), QString("ignored"), std::nullopt, [&](const QString& t) { got << t; }, o);
    KitWindow::settle();
    auto* field = win.nav->topContent()->findChild<QLineEdit*>("dialogField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "from controller");
    // The spaces must reach the callback unchanged: trimming is left to the caller. Return in the
    // field confirms just as the button does.
    field->setText(" padded ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(got, QStringList{" padded "});
    EXPECT_FALSE(h.isOpen());

    auto h2 = openTextFieldAlertDialog(win.root, std::nullopt, std::nullopt, std::nullopt,
                                       [&](const QString& t) { got << t; });
    KitWindow::settle();
    auto* cancel = win.nav->topContent()->findChild<QPushButton*>("dialogCancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(h2.isOpen());
    // The count is still the 1 from the first dialog, so cancelling passed no text on.
    EXPECT_EQ(got.size(), 1);
}

TEST(TextFieldDialog, ItsInputRulesHoldForTheFieldAndItsController) {
    KitWindow win;
    QStringList got;
    // The controller is shared through a pointer that outlives the dialog. It is used in the
    // second pass only, so it is still empty when that field opens.
    auto controller = std::make_shared<TextEditingController>();
    for (const bool withController : {false, true}) {
        SCOPED_TRACE(withController);
        TextFieldDialogOptions o;
        o.inputFormatters = ZVMoneyFormatter::getInputFormatterForMoney();
        if (withController) o.textController = controller;
        openTextFieldAlertDialog(
            win.root, QString("Amount"), std::nullopt, std::nullopt, [&](const QString& t) { got << t; }, o);
        KitWindow::settle();
        auto* field = win.nav->topContent()->findChild<QLineEdit*>("dialogField");
        ASSERT_TRUE(field);
        field->setFocus();
        // Keys arrive one at a time, so the formatter judges each step: "12.34" is accepted, and
        // the 5 that would make a third decimal is dropped.
        QTest::keyClicks(field, "12.345");
        EXPECT_EQ(field->text(), "12.34");
        // The controller must hold the filtered text as well; otherwise code reading it would see
        // a value the field never showed.
        if (withController) EXPECT_EQ(controller->text(), "12.34");
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(got, (QStringList{"12.34", "12.34"}));
}

TEST(ConfirmCodeDialog, OnlyTheExactCodeRunsTheAction) {
    KitWindow win;
    int ran = 0;
    showConfirmCodeDialog(win.root, [&] { ++ran; }, {.msgPrefix = QString("Clear book. ")});
    KitWindow::settle();
    QWidget* dialog = win.nav->topContent();
    auto* message = dialog->findChild<QLabel*>("dialogMessage");
    auto* field = dialog->findChild<QLineEdit*>("dialogField");
    auto* confirm = dialog->findChild<QPushButton*>("dialogConfirm");
    ASSERT_TRUE(message && field && confirm);
    // The code is known only from the message, whose last four characters are the code itself.
    const QString shown = message->text().right(4);
    EXPECT_TRUE(message->text().startsWith("Clear book. This is a dangerous operation."));
    const int code = shown.toInt();
    // The lower bound of 1000 rules out leading zeros, so the code has exactly four digits and
    // right(4) takes all of it.
    EXPECT_GE(code, 1000);
    EXPECT_LE(code, 9999);

    // Each variant would pass if the input were trimmed or compared as a number, for example "0" +
    // shown. The comparison has to be on the exact text.
    for (const QString& wrong : {" " + shown, shown + " ", "0" + shown}) {
        // The toast counter is shared across tests, so only its increase is meaningful.
        const int before = Toast::shownCount();
        field->setText(wrong);
        QTest::mouseClick(confirm, Qt::LeftButton);
        EXPECT_EQ(ran, 0);
        // A wrong entry empties the field but keeps the dialog open, so the next try starts clean
        // against the same code.
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(Toast::shownCount(), before + 1);
        EXPECT_EQ(Toast::last().text, "Incorrect confirmation code!");
        EXPECT_EQ(message->text().right(4), shown); // the same code stays
        EXPECT_EQ(win.nav->topContent(), dialog);
    }
    // A tap outside does not close it.
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(win.nav->topContent(), dialog);

    field->setText(shown);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(win.nav->depth(), 0);
}

TEST(LoadingDialog, HandleClosesOnlyItsOwnRoute) {
    KitWindow win;
    int cancelled = 0;
    RouteHandle loading = showLoadingDialog(win.root, [&] { ++cancelled; });
    KitWindow::settle();
    // The point (2, 2) lies in the corner of the surrounding widget, outside the dialog, so the
    // click counts as a tap outside.
    QTest::mouseClick(win.nav->topContent()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(loading.isOpen());
    EXPECT_EQ(cancelled, 1);
    // The user's tap closed it; the caller's later close must not take the next route.
    const int other = win.nav->pushPopup(new QLabel("other"));
    // close() reports false for a route that is already gone and leaves the navigator alone. A
    // handle that simply popped the top would have removed the label pushed above.
    EXPECT_FALSE(loading.close());
    EXPECT_TRUE(win.nav->isOpen(other));

    RouteHandle blocking = showLoadingDialog(win.root, {}, {.cancelOnTouchOutSide = false});
    KitWindow::settle();
    QTest::mouseClick(win.nav->topContent()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(blocking.isOpen());
    // Refusing outside taps limits the user only; the code holding the handle can still close the
    // dialog.
    EXPECT_TRUE(blocking.close());
    EXPECT_TRUE(win.nav->isOpen(other));
}

TEST(Toast, ShowsOverTheWindowAndRecordsTheKind) {
    KitWindow win;
    Toast::error(win.root, "Failed");
    EXPECT_EQ(Toast::last().text, "Failed");
    EXPECT_EQ(Toast::last().kind, ToastStyle::Kind::Error);
    // No duration was passed, so this is the default.
    EXPECT_EQ(Toast::last().durationMs, 2000);
    QWidget* label = Toast::visibleIn(win.window.get());
    ASSERT_TRUE(label);
    // The short duration lets the test see the toast expire without a long wait. The kind falls
    // back to Normal and does not carry over from the error before it.
    Toast::show(win.root, "Saved", {.durationMs = 10});
    EXPECT_EQ(Toast::last().kind, ToastStyle::Kind::Normal);
    EXPECT_TRUE(testenv::waitUntil([&] { return Toast::visibleIn(win.window.get()) == nullptr; }));
}

TEST(Toast, SharedToastFunctionsShowThroughTheKit) {
    KitWindow win;
    // This function takes no widget, yet the toast must still appear in the open window.
    functions::toastError("Upload failed");
    EXPECT_EQ(Toast::last().text, "Upload failed");
    EXPECT_EQ(Toast::last().kind, ToastStyle::Kind::Error);
    EXPECT_TRUE(Toast::visibleIn(win.window.get()));
}
