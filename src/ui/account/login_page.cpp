/*
 * Builds the sign-in form and passes what the user does to LoginLogic, whose ILoginView calls come
 * back here as field errors, spinners, a notice or closing. The form sits in a scroll area, with
 * the outside sign-in buttons fixed below it. The number of each outside button links its tap, its
 * entry in _third and its spinner. onStart sets the logic going and must come after the form is
 * built, because it uses the account field.
 */
#include "ui/account/login_page.h"

#include "generated/s.h"
#include "ui/account/account_form_logic.h"
#include "ui/account/location_widget.h"
#include "ui/account/register_pages.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using account_widgets::AccountField;

LoginPage::LoginPage(WeChatAuthPlugin* plugin, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("loginPage"));
    // Made before the widgets, whose handlers call it, and owned by the page as its child.
    _logic = new LoginLogic(this, plugin, LoginInitSteps::program(), this);
    account_widgets::paintCanvas(this, true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(
        QString(),
        {.leading = ZVAppBar::buildSimpleBarAction(
             this, [this] { close(); }, {.icon = QStringLiteral("close"), .tooltips = S::of().common_close()})}));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // _account, _password and _start are set inside this builder. The error, busy and focus
    // methods use them without a null check, so they rely on the builder having run.
    auto* frame = new WidthResponsiveFrame([this](QWidget*) {
        const S& s = S::of();
        auto* body = new QWidget;
        auto* form = new QVBoxLayout(body);
        form->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
        form->setSpacing(metrics::space::l);
        form->addWidget(themedLabel(s.common_welcome_for_small(), textformat::headline));
        form->addWidget(new LocationWidget);
        _account = new AccountField({.label = s.account(), .hint = s.login_phone_or_email()});
        // Offers the account stored by the system setting; after an account deletion the setting
        // is gone and the field starts empty.
        _account->setText(LoginLogic::initialAccount());
        _password = new AccountField({.label = s.common_password(),
                                      .hint = s.account_pwd_hint(),
                                      .obscured = true,
                                      .warnAbove = account_form::kPasswordMax,
                                      .warnMessage = s.input_password_too_long()});
        // Enter moves from the account to the password, and there it starts the same sign-in as
        // the button.
        connect(_account->edit(), &QLineEdit::returnPressed, this,
                [this] { _password->edit()->setFocus(Qt::OtherFocusReason); });
        connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { _gotoLogin(); });
        form->addWidget(_account);
        form->addWidget(_password);
        _start = new ProcessButton(s.login_start(), [this] { _gotoLogin(); });
        form->addWidget(_start);
        auto* links = new QHBoxLayout;
        links->addStretch(1);
        links->addWidget(account_widgets::textButton(s.login_forget_pwd(), [this] {
            // Takes the typed account along, so it need not be entered again; the registration
            // link below starts without one.
            gotoPage(this, new RegisterVerifyPage(RegisterVerifyLogic::FindPassword, _account->text().trimmed()));
        }));
        links->addStretch(1);
        links->addWidget(account_widgets::textButton(
            s.register_account(), [this] { gotoPage(this, new RegisterVerifyPage(RegisterVerifyLogic::SignUp)); }));
        links->addStretch(1);
        form->addLayout(links);
        form->addStretch(1);
        return body;
    });
    scroll->setWidget(frame);
    col->addWidget(scroll, 1);
    // Added to the outer column and not to the scroll area, so it stays in sight while the form
    // scrolls.
    col->addWidget(buildThirdSection());
}

LoginPage::~LoginPage() = default;

QWidget* LoginPage::buildThirdSection() {
    const S& s = S::of();
    auto* section = new QWidget;
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::xl);
    col->setSpacing(metrics::space::m);
    auto* head = new QHBoxLayout;
    // A function rather than one widget, because a widget can sit in a layout only once and the
    // label needs a line on both sides.
    auto line = [] {
        auto* l = new QFrame;
        l->setFrameShape(QFrame::HLine);
        l->setFixedWidth(metrics::space::xxl);
        return l;
    };
    QLabel* label = themedLabel(s.login_by_third(), textformat::caption, false);
    head->addStretch(1);
    head->addWidget(line());
    head->addWidget(label);
    head->addWidget(line());
    head->addStretch(1);
    col->addLayout(head);
    auto* row = new QHBoxLayout;
    // Each brand's mark and colour come from the icon table.
    struct Third {
        int code;
        const char* asset;
        QString name;
        std::function<void()> tap;
    };
    // The codes also serve as keys for isBusy. LoginLogic puts only 6 and 7 into its busy set, so
    // of these three just the WeChat button ever shows its spinner.
    const QList<Third> thirds = {{7, "ic_login_wechat.png", s.platform_wechat(), [this] { _logic->_loginByWeiXin(); }},
                                 {5, "ic_login_qq.png", QStringLiteral("QQ"), [this] { _logic->_loginByQQ(); }},
                                 {3, "ic_login_weibo.png", s.platform_weibo(), [this] { _logic->_loginByWeiBo(); }}};
    row->addStretch(1);
    for (const Third& t : thirds) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("loginThird%1").arg(t.code));
        b->setFlat(true);
        b->setAutoDefault(true); // Enter presses it, as Space does
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(42, 42);
        b->setAccessibleName(t.name);
        b->setToolTip(t.name);
        auto* l = new QHBoxLayout(b);
        l->setContentsMargins(0, 0, 0, 0);
        // An asset that the icon table lacks falls back to a default entry, so the button is still
        // made.
        const int side = IconSet::asset(QString::fromLatin1(t.asset)).value_or(IconSet::Asset{}).size;
        l->addWidget(new AssetPictureView(QString::fromLatin1(t.asset), QSize(side, side)), 0, Qt::AlignCenter);
        // A child of the button but not part of its layout, so it lies over the icon without
        // moving it; busyChanged has to give it its place. The object name set next is how
        // busyChanged finds it.
        auto* spin = new ActivityIndicator(metrics::size::spinner, b);
        spin->setObjectName(QStringLiteral("busy"));
        spin->setProperty("layoutCheckOverlay", true);
        spin->hide();
        connect(b, &QPushButton::clicked, this, t.tap);
        _third.append({t.code, b});
        row->addWidget(b);
        row->addStretch(1);
    }
    col->addLayout(row);
    return section;
}

// Gives null for a code without a button, for example 6, the password sign-in.
QWidget* LoginPage::thirdButton(int code) const {
    for (const auto& p : _third)
        if (p.first == code) return p.second;
    return nullptr;
}

void LoginPage::onStart() {
    // Typing goes to the account field; no focus proxy, which would take the close button out of
    // the Tab order.
    _account->edit()->setFocus(Qt::OtherFocusReason);
    _logic->start();
    QPointer<LoginPage> self(this);
    // Puts the region guess off until control is back in the event loop, so the provider's
    // watchers are not called in the middle of the page's start. The timer is bound to the page
    // and does not fire once it is gone.
    QTimer::singleShot(0, this, [self] {
        if (self) LoginLogic::_guessLocation(QLocale::system().name());
    });
}

void LoginPage::_gotoLogin() {
    // The fields go in as typed; checking and trimming are done by the logic, which also ignores
    // the call while a sign-in runs.
    detach(_logic->_gotoLogin(_account->text(), _password->text()), QStringLiteral("sign-in"));
}

void LoginPage::showAccountError(const QString& message) { _account->setError(message, true); }
void LoginPage::showPasswordError(const QString& message) { _password->setError(message); }

void LoginPage::clearErrors() {
    _account->setError(std::nullopt);
    _password->setError(std::nullopt);
}

// Sets each spinner from the busy set instead of switching it, so extra calls do no harm.
void LoginPage::busyChanged() {
    _start->setLoading(_logic->isBusy(6));
    for (const auto& p : _third) {
        if (auto* spin = p.second->findChild<QWidget*>(QStringLiteral("busy"))) {
            spin->setVisible(_logic->isBusy(p.first));
            // No layout sizes the spinner, so it is fitted to the button here, on each change.
            spin->setGeometry(p.second->rect());
        }
    }
}

void LoginPage::showThirdNotSupported() {
    const S& s = S::of();
    // The dialog runs on its own; there is a single button and nothing waits for the answer.
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.login_by_third_hint_for_pc(),
                                           {.confirmText = s.common_i_see(), .withCancel = false}),
           QStringLiteral("dialog"));
}

// Called by the close button and by the logic when somebody is signed in. Outside a navigator it
// does nothing.
void LoginPage::close() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
