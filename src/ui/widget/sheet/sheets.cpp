/*
 * Opens a view as a bottom sheet or as a dialog, and asks for a typed code before an action goes
 * ahead. openSheet picks the form and returns the route's id; showSheet calls it and then waits on
 * the Navigator for that id to close. showConfirmCodeDialog is separate: it opens a text field
 * dialog and keeps it open until the right code is typed or it is closed another way.
 */
#include "ui/widget/sheet/sheets.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace sheets_impl {

// The bottom form of a sheet: top corners rounded 12, content clipped to them.
class BottomSheet : public QWidget {
public:
    BottomSheet(QWidget* content, std::optional<QColor> bg) : _bg(bg) {
        setObjectName(QStringLiteral("bottomSheet"));
        auto* l = new QVBoxLayout(this);
        // The top margin keeps the content a little below the rounded corners.
        l->setContentsMargins(0, metrics::space::xsPlus, 0, 0);
        l->addWidget(content);
        // Focus given to the sheet is passed to the content, which passes it on to its own proxy.
        if (content->focusProxy()) setFocusProxy(content);
        AppTheme::watch(this, [this] { update(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Wrapping content grows as the sheet gets narrower, so the layout is asked first; a layout
    // that does not depend on width gives -1 here and the size hint's height is used.
    int heightForWidth(int w) const override {
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : -1;
        return h >= 0 ? h : sizeHint().height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        BoxDecoration{_bg.value_or(AppTheme::current().cardColor), std::nullopt, {12, 12, 0, 0}}.paint(p, rect());
    }

private:
    std::optional<QColor> _bg;
};

} // namespace sheets_impl

using namespace sheets_impl;

int openSheet(const QWidget* context, const std::function<QWidget*()>& builder, const SheetOptions& o) {
    Navigator* nav = Navigator::of(context);
    // The builder runs only once a Navigator is found, so no view is created that nobody would
    // own. An id of 0 means that nothing was opened, also when the builder returns null.
    if (!nav || !builder) return 0;
    QWidget* view = builder();
    if (!view) return 0;
    if (!o.showAsDialog && !Responsive::isDesktop(nav)) {
        PopupOptions po;
        po.placement = PopupOptions::Placement::Bottom;
        if (o.isFullHeight) {
            po.minHeightFactor = 0.4;
            po.maxHeightFactor = 0.9;
        }
        // The background colour and isFullHeight act only on this bottom form; the dialog below
        // does not use them.
        return nav->pushPopup(new BottomSheet(view, o.backgroundColor), po);
    }
    ZVDialogReact::Options d;
    d.content = view;
    // The body ends above the dialog's rounded bottom edge: rows scrolled past it are cut inside
    // the dialog, never at its edge, where they would read as the page under it.
    d.contentPadding = QMargins(0, 0, 0, metrics::radius::l);
    return showZVDialog(nav, new ZVDialogReact(std::move(d)));
}

QCoro::Task<void> showSheet(const QWidget* context, std::function<QWidget*()> builder, SheetOptions o) {
    // The Navigator is held by a QPointer because openSheet runs the caller's builder before it is
    // used again. The context pointer is not touched after the wait begins.
    QPointer<Navigator> nav = Navigator::of(context);
    const int id = openSheet(context, builder, o);
    if (!nav || !id) co_return;
    co_await nav->closed(id);
}

void showConfirmCodeDialog(const QWidget* context, std::function<void()> onConfirmed, const ConfirmCodeOptions& o) {
    // bounded(9000) gives 0 to 8999, so the code runs from 1000 to 9999 and has four digits with
    // no leading zero.
    const QString code = QString::number(1000 + QRandomGenerator::global()->bounded(9000));
    const QString message = o.msgPrefix.value_or(QString()) + S::of().clear_book_confirm_msg() + code;
    auto controller = std::make_shared<TextEditingController>();
    // The callback needs the handle that the opening call has yet to return, so both share one
    // object that is filled in afterwards.
    auto handle = std::make_shared<RouteHandle>();
    QPointer<const QWidget> ctx(context);
    TextFieldDialogOptions to;
    to.message = message;
    to.keyboardType = KeyboardType::Number;
    to.confirmColor = AppTheme::current().scheme.error;
    // Confirming does not close the dialog by itself; the callback closes it only when the code
    // matches.
    to.keepDialogIfConfirm = true;
    to.textController = controller;
    to.barrierDismissible = false;
    // The callback holds the controller weakly, so it does not keep it alive.
    std::weak_ptr<TextEditingController> weakController = controller;
    *handle = openTextFieldAlertDialog(
        context, o.title.value_or(S::of().common_warning()), std::nullopt, std::nullopt,
        [code, handle, weakController, ctx, onConfirmed](const QString& typed) {
            // The texts must be equal character by character. The dialog is closed before
            // onConfirmed runs, so whatever that opens does not meet it still open.
            if (typed == code) {
                handle->close();
                if (onConfirmed) onConfirmed();
                return;
            }
            Toast::show(ctx, S::of().error_confirm_code_wrong());
            if (auto c = weakController.lock()) c->clear();
        },
        to);
}
