/*
 * Shows the proxy form in a dialog and drives it from three values: whether a proxy is wanted,
 * whether a test runs, and the last test's result. Handlers change these and then call refresh(),
 * which brings the widgets in line. Save checks the fields, hands them to proxy_settings and
 * closes the dialog, while Cancel closes without storing. A test runs as a detached coroutine that
 * may outlive the page, so it holds the page through a QPointer.
 */
#include "ui/settings/proxy_settings_page.h"

#include "core/server_host_config.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/settings/proxy_settings_logic.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QCoroTask>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace proxy_settings_page_impl {

QLabel* proxyErrorLabel(const QString& name) {
    QLabel* l = themedLabel(QString(), textformat::caption.in(TextColor::Error), true);
    l->setObjectName(name);
    l->hide();
    return l;
}

// No text both empties and hides the label, so a message from an earlier Save goes away once its
// field passes.
void proxyShowError(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace proxy_settings_page_impl

using namespace proxy_settings_page_impl;

ProxySettingsPage::ProxySettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("proxySettingsPage"));
    const S& s = S::of();
    // Kept as it was at opening: save() needs it later to tell whether switching off removed a
    // proxy.
    _storedAtOpen = ServerHostConfig::getServerProxy();
    _on = !_storedAtOpen.isEmpty();
    // A stored value that does not split into two parts leaves both fields blank, yet the form
    // still opens with the proxy on.
    const proxy_settings::Fields start = proxy_settings::splitStored(_storedAtOpen);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, metrics::space::m, 0, metrics::space::m);
    col->setSpacing(metrics::space::s);
    // valueWithArrow() fills _protocolValue, the label that refresh() writes to, so this row must
    // be made before refresh() runs.
    _protocol = new ZVListTile({.title = s.proxy_protocol(),
                                .trailing = page_parts::valueWithArrow(_protocolValue, textformat::bodySmall),
                                .shape = buildOptionBg(metrics::radius::m),
                                .onTap = [this] { switchProtocol(); }});
    _protocol->setObjectName(QStringLiteral("proxyProtocolRow"));
    col->addWidget(_protocol);

    // One container for both fields with their captions and errors, so that refresh() can hide
    // them together when no proxy is wanted.
    _fields = new QWidget;
    auto* fl = new QVBoxLayout(_fields);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(metrics::space::xs);
    fl->addWidget(themedLabel(s.proxy_address(), textformat::caption.in(TextColor::Accent), false));
    _host = new QLineEdit(start.host);
    _host->setObjectName(QStringLiteral("proxyHostField"));
    _host->setPlaceholderText(s.proxy_address_hint());
    _host->setAccessibleName(s.proxy_address());
    applyInputDecoration(_host, buildAccountInputDecoration(this, s.proxy_address(), s.proxy_address_hint()));
    fl->addWidget(_host);
    _hostError = proxyErrorLabel(QStringLiteral("proxyHostError"));
    fl->addWidget(_hostError);
    fl->addWidget(themedLabel(s.proxy_port(), textformat::caption.in(TextColor::Accent), false));
    _port = new QLineEdit(start.port);
    _port->setObjectName(QStringLiteral("proxyPortField"));
    _port->setMaxLength(5);
    // Limits typing to at most five digits; the range is left to portError(). So 70000 can be
    // typed, but Save rejects it.
    _port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), _port));
    _port->setInputMethodHints(Qt::ImhDigitsOnly);
    _port->setAccessibleName(s.proxy_port());
    applyInputDecoration(_port, buildAccountInputDecoration(this, s.proxy_port(), QString()));
    fl->addWidget(_port);
    _portError = proxyErrorLabel(QStringLiteral("proxyPortError"));
    fl->addWidget(_portError);
    // Return moves on to the port, the next thing to fill in.
    connect(_host, &QLineEdit::returnPressed, this, [this] { _port->setFocus(Qt::TabFocusReason); });
    col->addWidget(_fields);
    col->addSpacing(metrics::space::l);

    _testRow = new QWidget;
    auto* tr = new QHBoxLayout(_testRow);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->setSpacing(metrics::space::s);
    auto* test = ZVSecondaryButton::small(s.proxy_test(), [this] { startTest(); });
    test->setObjectName(QStringLiteral("proxyTestButton"));
    _test = test;
    tr->addWidget(test);
    _spinner = new ActivityIndicator(metrics::size::spinner);
    tr->addWidget(_spinner);
    _resultLabel = themedLabel(QString(), textformat::bodySmall, false);
    _resultLabel->setObjectName(QStringLiteral("proxyTestResult"));
    tr->addWidget(_resultLabel);
    tr->addStretch(1);
    col->addWidget(_testRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    auto* cancel = new ZVSecondaryButton(s.common_cancel(), [this] { close(); });
    cancel->setObjectName(QStringLiteral("proxyCancelButton"));
    _cancel = cancel;
    auto* saveButton = new ZVButtonCommon({.text = s.common_save(), .onPressed = [this] { save(); }});
    saveButton->setObjectName(QStringLiteral("proxySaveButton"));
    _save = saveButton;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(saveButton, 1);
    col->addLayout(buttons);
    // Comes last because it touches the rows, the spinner and the labels made above.
    refresh();
}

ProxySettingsPage::~ProxySettingsPage() = default;

int ProxySettingsPage::open(const QWidget* context) {
    auto* content = new ProxySettingsPage;
    auto* dialog = new ZVDialogReact(
        {.titleWidget = nullptr,
         .title = S::of().proxy_settings(),
         .messageWidget = content,
         .contentPadding = QMargins(metrics::space::xl, metrics::space::m, metrics::space::xl, metrics::space::m)});
    dialog->setObjectName(QStringLiteral("proxyDialog"));
    // The focus goes to the address when a proxy is set, else to the protocol row; without a focus
    // proxy (the dialog's own is the address), which would take the row out of the Tab order.
    dialog->setFocusProxy(nullptr);
    // The dialog is shown before the focus is set below, and its id goes back to the caller. A tap
    // on the barrier does not close it, so typed values are not lost that way.
    const int id = showZVDialog(context, dialog, {.barrierDismissible = false, .name = QStringLiteral("proxy")});
    if (content->_on)
        content->_host->setFocus(Qt::OtherFocusReason);
    else
        content->_protocol->setFocus(Qt::OtherFocusReason);
    return id;
}

// Call it after a change of _on, _testing or _result; none of them updates the widgets by itself.
void ProxySettingsPage::refresh() {
    const S& s = S::of();
    _protocolValue->setText(_on ? s.proxy_protocol_http() : s.proxy_none());
    _protocol->setAccessibleName(s.proxy_protocol() + QLatin1Char(' ') + _protocolValue->text());
    _protocol->setBottomLine(_on);
    _fields->setVisible(_on);
    _testRow->setVisible(_on);
    _spinner->setVisible(_testing);
    // _result is 0 before the first test, 1 for success and -1 for failure. An earlier result
    // stays in _result during a new test, so the label must also be hidden while _testing is set.
    _resultLabel->setVisible(!_testing && _result != 0);
    if (_result == 1) {
        _resultLabel->setText(s.proxy_test_ok());
        bindText(_resultLabel, textformat::bodySmall.in(TextColor::Accent));
    } else if (_result == -1) {
        _resultLabel->setText(s.proxy_test_failed());
        bindText(_resultLabel, textformat::bodySmall.in(TextColor::Error));
    }
}

// Only the form changes here; nothing is stored until save(). The typed host and port stay in the
// hidden fields and show again when the proxy is switched back on.
void ProxySettingsPage::switchProtocol() {
    _on = !_on;
    refresh();
}

void ProxySettingsPage::close() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

bool ProxySettingsPage::save() {
    if (_on) {
        // Both fields are checked before anything returns, so two mistakes show two messages at
        // once. The focus goes to the first failing field, the host before the port. With the
        // proxy off the checks are skipped, and leftover text cannot block Save.
        const std::optional<QString> hostError = proxy_settings::hostError(_host->text());
        const std::optional<QString> portError = proxy_settings::portError(_port->text());
        proxyShowError(_hostError, hostError);
        proxyShowError(_portError, portError);
        if (hostError)
            _host->setFocus(Qt::OtherFocusReason);
        else if (portError)
            _port->setFocus(Qt::OtherFocusReason);
        if (hostError || portError) return false;
    }
    const std::optional<QString> toast = proxy_settings::save(_on, _host->text(), _port->text(), _storedAtOpen);
    if (toast) functions::toast(*toast);
    close();
    return true;
}

void ProxySettingsPage::startTest() {
    // One test at a time: a second press while one runs is ignored, so two answers cannot compete
    // for _result.
    if (_testing) return;
    _testing = true;
    refresh();
    // The lambda captures nothing and takes what it needs as parameters, which the coroutine keeps
    // in its own frame. Captures would live in run, which is gone when startTest() returns while
    // the test still waits.
    auto run = [](QPointer<ProxySettingsPage> self, QString host, QString port) -> QCoro::Task<void> {
        const bool ok = co_await proxy_settings::test(host, port);
        // The dialog may have been closed during the wait; then there is no page left to update.
        if (!self) co_return;
        self->_result = ok ? 1 : -1;
        self->_testing = false;
        self->refresh();
    };
    // The field texts are read now, so edits made during the test do not affect it.
    detach(run(QPointer<ProxySettingsPage>(this), _host->text(), _port->text()), QStringLiteral("proxy test"));
}
