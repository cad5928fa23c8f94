/*
 * Opens two kinds of dialog on the navigator found from a context widget: one with a text field
 * and one with a spinner. Both return a RouteHandle, a navigator and route id pair through which
 * the caller can close the dialog or ask whether it is open. If there is no navigator, nothing is
 * shown and the handle is empty. The text field dialog also has a coroutine form that waits for
 * its route to close.
 */
#include "ui/widget/zelvo_dialog.h"

#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QCoroTask>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo_dialog_impl {

// A field without a sign: an edit that brings a minus keeps the old text.
class NoSign : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override {
        // The whole edit is refused, not just the sign: pasting "1-2" over "7" leaves "7".
        return newValue.text.contains(QLatin1Char('-')) ? oldValue : newValue;
    }
};

} // namespace zelvo_dialog_impl

RouteHandle::RouteHandle(Navigator* nav, int id) : _nav(nav), _id(id) {}

// An empty handle, with no navigator or an id of 0, answers false without asking anyone.
bool RouteHandle::close() const { return _nav && _id && _nav->closeRoute(_id); }

bool RouteHandle::isOpen() const { return _nav && _id && _nav->isOpen(_id); }

// Builds the column from top to bottom, shows it as a route, and only then connects the buttons,
// since their handlers need the route's id to close it.
RouteHandle openTextFieldAlertDialog(const QWidget* context, const std::optional<QString>& title,
                                     const std::optional<QString>& initialText, const std::optional<QString>& hint,
                                     std::function<void(const QString&)> onConfirm, const TextFieldDialogOptions& o) {
    Navigator* nav = Navigator::of(context);
    if (!nav) return {};
    const ThemeData& t = AppTheme::current();

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("textFieldDialog"));
    box->setMinimumWidth(240);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (title) {
        auto* tl = new QLabel(*title);
        tl->setTextFormat(Qt::PlainText);
        tl->setObjectName(QStringLiteral("dialogTitle"));
        tl->setAlignment(Qt::AlignCenter);
        tl->setWordWrap(true);
        tl->setContentsMargins(0, 0, 0, metrics::space::m);
        applyTextStyle(tl, t.bodyMedium.with(std::nullopt, 16, 700));
        col->addWidget(tl);
    }
    if (o.message) {
        auto* ml = new QLabel(*o.message);
        ml->setTextFormat(Qt::PlainText);
        ml->setObjectName(QStringLiteral("dialogMessage"));
        ml->setWordWrap(true);
        ml->setContentsMargins(0, 0, 0, metrics::space::m);
        col->addWidget(ml);
    }
    // A field supplied by the caller is used as it is: the initial text, hint, length limit,
    // keyboard type, formatters and controller apply only to a field created here.
    QLineEdit* field = o.textField;
    std::shared_ptr<TextEditingController> controller;
    if (!field) {
        // A controller from the options takes precedence, and initialText is then ignored.
        controller = o.textController ? o.textController
                                      : std::make_shared<TextEditingController>(initialText.value_or(QString()));
        field = new QLineEdit(controller->text());
        field->setObjectName(QStringLiteral("dialogField"));
        field->setAlignment(Qt::AlignCenter);
        if (hint) field->setPlaceholderText(*hint);
        // The accessible name falls back from a non-empty hint to the title, then to the message.
        field->setAccessibleName(hint && !hint->isEmpty() ? *hint : title.value_or(o.message.value_or(QString())));
        if (o.maxLength) field->setMaxLength(*o.maxLength);
        if (o.keyboardType == KeyboardType::Number) field->setInputMethodHints(Qt::ImhDigitsOnly);
        if (o.keyboardType == KeyboardType::SignedDecimal || o.keyboardType == KeyboardType::Decimal)
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A copy, because the options are const and the sign filter may have to go in front of the
        // caller's formatters.
        QList<std::shared_ptr<TextInputFormatter>> formatters = o.inputFormatters;
        if (o.keyboardType == KeyboardType::Decimal) formatters.prepend(std::make_shared<zelvo_dialog_impl::NoSign>());
        // The formatters see each edit before the controller takes the text.
        installInputFormatters(field, formatters);
        bindTextController(field, controller);
    }
    col->addWidget(field);
    col->addSpacing(metrics::space::xl);
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    QColor hintBg = t.hintColor;
    hintBg.setAlphaF(0.15f);
    // Both buttons are created with an empty action; their clicks are connected below, once the
    // handle exists.
    auto* cancel = ZVDialogReact::buildActionButton(S::of().common_cancel(), hintBg, t.hintColor, {}, 12);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    auto* confirm = ZVDialogReact::buildActionButton(
        S::of().common_confirm(), o.confirmColor.value_or(t.scheme.secondary), t.scheme.onSecondary, {}, 12);
    confirm->setObjectName(QStringLiteral("dialogConfirm"));
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    col->addLayout(row);

    ZVDialogReact::Options d;
    d.content = box;
    auto* dialog = new ZVDialogReact(std::move(d));
    // Keeps the controller alive with the dialog.
    if (controller) QObject::connect(dialog, &QObject::destroyed, [controller] {});
    const int id = showZVDialog(context, dialog, {.barrierDismissible = o.barrierDismissible});
    RouteHandle handle(nav, id);

    // The handlers hold the field weakly, since it can be destroyed with the dialog while a
    // handler still exists.
    QPointer<QLineEdit> fieldRef(field);
    const bool keep = o.keepDialogIfConfirm;
    auto doConfirm = [handle, fieldRef, keep, onConfirm] {
        if (!fieldRef) return;
        // The text is taken before the route closes, because closing may destroy the field.
        // onConfirm comes last and gets the copy, so it can open another dialog without this one
        // in the way.
        const QString text = fieldRef->text();
        // With keepDialogIfConfirm the dialog stays, and onConfirm can run again with each further
        // confirmation until the route is closed.
        if (!keep) handle.close();
        if (onConfirm) onConfirm(text);
    };
    QObject::connect(confirm, &QPushButton::clicked, confirm, doConfirm);
    // Enter in the field does the same as the confirm button. The button is the context object, so
    // the connection ends with it.
    QObject::connect(field, &QLineEdit::returnPressed, confirm, doConfirm);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [handle] { handle.close(); });
    // Focus is set on the next turn of the event loop, after this function has finished showing
    // the dialog. With the field as context the call is dropped if the field is gone by then.
    QTimer::singleShot(0, field, [fieldRef] {
        if (fieldRef) fieldRef->setFocus();
    });
    return handle;
}

QCoro::Task<void> showTextFieldAlertDialog(const QWidget* context, std::optional<QString> title,
                                           std::optional<QString> initialText, std::optional<QString> hint,
                                           std::function<void(const QString&)> onConfirm, TextFieldDialogOptions o) {
    // Held weakly, since opening the dialog comes between finding the navigator and waiting on it.
    QPointer<Navigator> nav = Navigator::of(context);
    RouteHandle h = openTextFieldAlertDialog(context, title, initialText, hint, std::move(onConfirm), o);
    // With no navigator or no route there is nothing to wait for, so the task finishes at once.
    if (!nav || !h.id()) co_return;
    co_await nav->closed(h.id());
}

namespace zelvo_dialog_impl {

// A spinner box on a surface that fills the route.
class LoadingDialog : public QWidget {
public:
    LoadingDialog(bool cancelOnTouchOutSide, std::function<void()> onTap)
        : _cancel(cancelOnTouchOutSide), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("loadingDialog"));
        setFixedSize(100, 100);
        auto* spinner = new ActivityIndicator(10, this);
        // Centres the spinner by hand, as the box has a fixed size and no layout: a 20 px spinner
        // would land at (100 - 20) / 2 = 40.
        spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        BoxDecoration{AppTheme::current().cardColor, std::nullopt, {8, 8, 8, 8}}.paint(p, rect());
    }
    // A release on the box itself counts as a tap, but does nothing unless cancelling was allowed.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (_cancel && _onTap) _onTap();
    }

private:
    bool _cancel;
    std::function<void()> _onTap;
};

} // namespace zelvo_dialog_impl

using namespace zelvo_dialog_impl;

RouteHandle showLoadingDialog(const QWidget* context, std::function<void()> onCancel, const LoadingDialogOptions& o) {
    Navigator* nav = Navigator::of(context);
    if (!nav) return {};
    // The tap handler has to exist before pushPopup() returns the id it needs. Both share this
    // integer: it is filled in after the push and read at the time of the tap.
    auto idHolder = std::make_shared<int>(0);
    QPointer<Navigator> navRef(nav);
    auto* w = new LoadingDialog(o.cancelOnTouchOutSide, [navRef, idHolder, onCancel] {
        // onCancel runs only if closeRoute() reports success, so a tap after the route has gone
        // does not report a cancel.
        if (navRef && navRef->closeRoute(*idHolder) && onCancel) onCancel();
    });
    PopupOptions po;
    // One option governs the tap on the box, the barrier and Escape alike.
    po.barrierDismissible = o.cancelOnTouchOutSide;
    po.escapeCloses = o.cancelOnTouchOutSide;
    po.onDismissed = onCancel;
    *idHolder = nav->pushPopup(w, po);
    return RouteHandle(nav, *idHolder);
}
