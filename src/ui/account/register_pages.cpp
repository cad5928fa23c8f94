/*
 * Builds the three account pages as thin views: each constructor lays out its form through one
 * shared frame, and buttons and the Return key pass the typed text to a logic object owned by the
 * page. The logic answers through the view interface, and its state callbacks make the page read
 * the flags back and redraw. Codes and accounts travel forward as constructor arguments of the
 * next page. The avatar control comes from a factory kept in one static slot, which has to be
 * filled before a sign-up form is built for the control to appear.
 */
#include "ui/account/register_pages.h"

#include "generated/s.h"
#include "ui/account/account_form_logic.h"
#include "ui/account/location_widget.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using account_widgets::AccountField;

namespace register_pages_impl {

// The static is created on the first call, so setFactory works however early it runs. It stays
// empty until then, and make relies on that.
AvatarSlot::Factory& factory() {
    static AvatarSlot::Factory f;
    return f;
}

// The page frame: the bar, then a scrolling, width-responsive column built by fill.
QVBoxLayout* framePage(BasePage* page, const QString& title, const std::function<void(QVBoxLayout*)>& fill) {
    // Callers use their fields as soon as this function returns, so the frame has to run the
    // builder below within this call.
    account_widgets::paintCanvas(page, true);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(title, {.leading = account_widgets::closeAction(page)}));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // An unfilled viewport lets the canvas painted on the page show through behind the form.
    scroll->viewport()->setAutoFillBackground(false);
    // The builder takes a copy of fill, because the frame may hold it longer than the caller's
    // reference lives.
    scroll->setWidget(new WidthResponsiveFrame([fill](QWidget*) {
        auto* body = new QWidget;
        auto* form = new QVBoxLayout(body);
        form->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        form->setSpacing(metrics::space::l);
        fill(form);
        // The stretch takes the spare height, so a short form stays at the top instead of
        // spreading out.
        form->addStretch(1);
        return body;
    }));
    col->addWidget(scroll, 1);
    return col;
}

} // namespace register_pages_impl

// Replaces the factory for forms built from now on; controls already made are not touched.
void AvatarSlot::setFactory(Factory f) { register_pages_impl::factory() = std::move(f); }

// Returns null when no factory is set, and onChanged is then dropped, so the caller has to check
// before adding the widget to a layout.
QWidget* AvatarSlot::make(const Options& o, std::function<void(const QString&)> onChanged) {
    const Factory& f = register_pages_impl::factory();
    return f ? f(o, std::move(onChanged)) : nullptr;
}

// ---- verification ----

RegisterVerifyPage::RegisterVerifyPage(int mode, std::optional<QString> account, QWidget* parent)
    : BasePage(parent), _logic(new RegisterVerifyLogic(mode, this, this)) {
    // The logic already exists here, since the title and the account label come from it. It was
    // given this page as its view while the field pointers were still null, so it must not call
    // back from its own constructor.
    setObjectName(QStringLiteral("registerVerifyPage"));
    register_pages_impl::framePage(this, _logic->title(), [this, mode, account](QVBoxLayout* form) {
        const S& s = S::of();
        if (mode == RegisterVerifyLogic::SignUp) {
            form->addWidget(themedLabel(s.common_welcome_for_small(), textformat::headline));
        }
        form->addWidget(new LocationWidget);
        _account = new AccountField({.label = _logic->accountLabel()});
        // An account handed in by the opener is only a starting value; the requests below read the
        // field again.
        if (account) _account->setText(*account);
        form->addWidget(_account);
        auto* codeRow = new QHBoxLayout;
        _code = new AccountField({.label = QStringLiteral("验证码"), .digits = true});
        codeRow->addWidget(_code, 1);
        // The text is read at the click and passed by value, so editing the field during the
        // request does not change the account being asked for.
        _getCode = account_widgets::textButton(s.login_get_verify_code(), [this] {
            detach(_logic->getCode(_account->text()), QStringLiteral("verification code request"));
        });
        // Shares the row with the get-code button; stateChanged shows one of the two at a time.
        _spinner = new ActivityIndicator(metrics::size::spinner);
        _spinner->hide();
        codeRow->addWidget(_getCode, 0, Qt::AlignBottom);
        codeRow->addWidget(_spinner, 0, Qt::AlignBottom);
        form->addLayout(codeRow);
        auto* help = account_widgets::textButton(s.login_cannot_get_verify_code(), [this] {
            const S& s = S::of();
            // Takes the focus out of the form before the dialog opens; focusWidget is null when no
            // field has had it.
            if (QWidget* f = focusWidget()) f->clearFocus();
            detach(platform_utils::showDialogReact(this, s.common_tips(), s.login_cannot_get_verify_code_weixin(),
                                                   {.confirmText = s.common_i_see(), .withCancel = false}),
                   QStringLiteral("dialog"));
        });
        QFont f = help->font();
        f.setUnderline(true);
        help->setFont(f);
        form->addWidget(help, 0, Qt::AlignRight);
        _next = new ProcessButton(s.common_next(), [this] {
            detach(_logic->next(_account->text(), _code->text()), QStringLiteral("code check"));
        });
        // Hidden until the logic expects a digest; stateChanged then shows it.
        _next->hide();
        form->addWidget(_next);
        // Return takes the same path as the button but also works while the button is hidden, so
        // next can be called with no digest expected.
        connect(_code->edit(), &QLineEdit::returnPressed, this,
                [this] { detach(_logic->next(_account->text(), _code->text()), QStringLiteral("code check")); });
    });
}

// The logic starts listening here and not in the constructor, so the fields it may write to are in
// place.
void RegisterVerifyPage::onStart() { _logic->start(); }
void RegisterVerifyPage::showAccountError(const QString& m) { _account->setError(m, true); }
void RegisterVerifyPage::showCodeError(const QString& m) { _code->setError(m); }
void RegisterVerifyPage::clearErrors() {
    _account->setError(std::nullopt);
    _code->setError(std::nullopt);
}
// Carries no values: the logic has to update its flags first and call this afterwards. While a
// request runs, requesting is true, so the button hides and the spinner shows; once a digest is
// held, Next appears as well.
void RegisterVerifyPage::stateChanged() {
    _getCode->setVisible(!_logic->requesting());
    _spinner->setVisible(_logic->requesting());
    _next->setVisible(_logic->nextShown());
}
void RegisterVerifyPage::focusCode() { _code->edit()->setFocus(Qt::OtherFocusReason); }
void RegisterVerifyPage::close() { account_widgets::closePage(this); }
void RegisterVerifyPage::openRegisterInfo(const QString& account, const QString& code) {
    gotoPage(this, new RegisterInfoPage(account, code));
}
// The order matters. The navigator is looked up while this page is still on its route, and a
// missing one returns before a page is allocated. The new page copies account and code before the
// old route closes, as the references may belong to this page. With replace the old route goes
// first, so the new page takes its place; otherwise this page stays underneath.
void RegisterVerifyPage::openSetPwd(int mode, const QString& account, const QString& code, bool replace) {
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    auto* page = new SetPwdPage(mode, account, code);
    if (replace) nav->closeRouteOf(this);
    nav->push(page);
}

// ---- sign-up profile ----

RegisterInfoPage::RegisterInfoPage(QString account, QString code, QWidget* parent)
    : BasePage(parent), _logic(new RegisterInfoLogic(account, code, this, this)) {
    setObjectName(QStringLiteral("registerInfoPage"));
    register_pages_impl::framePage(this, S::of().register_set_info(), [this](QVBoxLayout* form) {
        const S& s = S::of();
        // The avatar control may report after the page is gone; the guarded pointer turns such a
        // late report into nothing.
        QPointer<RegisterInfoPage> self(this);
        // Without a factory this is null and the form simply begins with the nickname.
        if (QWidget* avatar = AvatarSlot::make({}, [self](const QString& url) {
                if (self) self->_logic->setAvatar(url);
            }))
            form->addWidget(avatar, 0, Qt::AlignHCenter);
        _name = new AccountField({.label = s.nickname(), .hint = s.nickname_input_hint(), .maxLength = 32});
        // The warning limit comes from account_form, as on the new-password page, so both fields
        // warn at the same length.
        _password = new AccountField({.label = s.common_password(),
                                      .hint = s.input_password_hint(),
                                      .obscured = true,
                                      .warnAbove = account_form::kPasswordMax,
                                      .warnMessage = s.input_password_too_long()});
        form->addWidget(_name);
        form->addWidget(_password);
        // Shared by Return and the button. Return does not pass through the button, so the
        // button's loading state does not hold back a second submit; that is up to the logic's
        // busy flag.
        auto submit = [this] {
            detach(_logic->_submitProfile(_name->text(), _password->text()), QStringLiteral("sign-up"));
        };
        connect(_name->edit(), &QLineEdit::returnPressed, this,
                [this] { _password->edit()->setFocus(Qt::OtherFocusReason); });
        connect(_password->edit(), &QLineEdit::returnPressed, this, submit);
        _done = new ProcessButton(s.register_done(), submit);
        form->addWidget(_done);
    });
    // Possible only after framePage, which creates the field.
    _name->edit()->setFocus(Qt::OtherFocusReason);
}

void RegisterInfoPage::showNameError(const QString& m) { _name->setError(m, true); }
void RegisterInfoPage::showPasswordError(const QString& m) { _password->setError(m, true); }
void RegisterInfoPage::clearErrors() {
    _name->setError(std::nullopt);
    _password->setError(std::nullopt);
}
// Reads the flag back from the logic, which therefore has to change it before calling.
void RegisterInfoPage::busyChanged() { _done->setLoading(_logic->busy()); }
void RegisterInfoPage::close() { account_widgets::closePage(this); }

// ---- new password ----

SetPwdPage::SetPwdPage(int mode, QString account, QString code, QWidget* parent)
    : BasePage(parent), _logic(new SetPwdLogic(mode, account, code, this, this)) {
    setObjectName(QStringLiteral("setPwdPage"));
    // The mode goes to the logic alone; the form looks the same for a forgotten password and for a
    // binding.
    register_pages_impl::framePage(this, SetPwdLogic::title(), [this](QVBoxLayout* form) {
        const S& s = S::of();
        _password = new AccountField({.label = s.common_password(),
                                      .hint = s.input_password_hint(),
                                      .obscured = true,
                                      .warnAbove = account_form::kPasswordMax,
                                      .warnMessage = s.input_password_too_long()});
        // Reads the password at the moment of the key press or click, and serves both.
        auto next = [this] { detach(_logic->_onNext(_password->text()), QStringLiteral("new password")); };
        connect(_password->edit(), &QLineEdit::returnPressed, this, next);
        form->addWidget(account_widgets::card(_password));
        _next = new ProcessButton(s.common_next(), next);
        form->addWidget(_next);
    });
    // The field is set by the builder, so the focus has to wait until framePage has returned.
    _password->edit()->setFocus(Qt::OtherFocusReason);
}

void SetPwdPage::showPasswordError(const QString& m) { _password->setError(m, true); }
void SetPwdPage::clearErrors() { _password->setError(std::nullopt); }
void SetPwdPage::busyChanged() { _next->setLoading(_logic->busy()); }
void SetPwdPage::close() { account_widgets::closePage(this); }
