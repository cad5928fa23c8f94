#include "ui/account/account_info_page.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "generated/s.h"
#include "ui/account/account_widgets.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/loginrecord/login_record_manage.h"
#include "ui/account/register_pages.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "ui/assets/icon_view.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/platform_utils.h"
#include "ui/base/toast.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_builders.h"
#include "ui/theme/metrics.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace account_info_page_impl {

// One row: title, value, optional spinner, arrow; a tap runs the action.
class InfoRow : public QWidget {
public:
    InfoRow(const QString& title, const QString& value, std::function<void()> onTap, bool busy = false,
            bool danger = false, bool arrow = true)
        : _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("accountInfoRow"));
        setAttribute(Qt::WA_StyledBackground);
        if (_onTap) setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
        auto* t = new QLabel(title);
        auto* v = new QLabel(value);
        v->setObjectName(QStringLiteral("value"));
        row->addWidget(t);
        row->addStretch(1);
        if (busy)
            row->addWidget(new ActivityIndicator(metrics::size::spinner));
        else
            row->addWidget(v);
        if (arrow)
            row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
        auto restyle = [this, t, v, danger] {
            const ThemeData& th = AppTheme::current();
            setStyleSheet(QStringLiteral("#accountInfoRow{background:%1;}").arg(th.cardColor.name()));
            t->setStyleSheet(QStringLiteral("color:%1;").arg((danger ? th.scheme.error : th.bodyLarge.color).name()));
            v->setStyleSheet(
                QStringLiteral("color:%1;font-size:%2pt;").arg(th.hintColor.name()).arg(metrics::font::caption));
        };
        restyle();
        AppTheme::watch(this, restyle);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

QWidget* group(const QList<QWidget*>& rows) {
    auto* g = new QWidget;
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::size::divider);
    for (QWidget* r : rows)
        l->addWidget(r);
    return g;
}

} // namespace account_info_page_impl

AccountInfoPage::AccountInfoPage(WeChatAuthPlugin* plugin, QWidget* parent)
    : BasePage(parent), _logic(new AccountInfoLogic(this, this)), _plugin(plugin) {
    setObjectName(QStringLiteral("accountInfoPage"));
    account_widgets::paintCanvas(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* del = ZVAppBar::buildSimpleBarAction(this, [this] { _deleteAccount(); },
                                               {.title = S::of().cancel_account_title_simply()});
    del->setObjectName(QStringLiteral("accountDelete"));
    QPointer<AccountInfoPage> self(this);
    auto* close = ZVAppBar::buildSimpleBarAction(this,
                                                 [self] {
                                                     if (self) self->close();
                                                 },
                                                 {.icon = QStringLiteral("close"), .tooltips = S::of().common_close()});
    col->addWidget(app_theme::buildAppBar(S::of().account_info_title(), {.actions = {del}, .leading = close}));
    auto* holder = new QWidget;
    _stack = new QStackedLayout(holder);
    auto* placeholder = new QWidget;
    auto* pl = new QVBoxLayout(placeholder);
    pl->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
    _stack->addWidget(placeholder);
    col->addWidget(holder, 1);
}

AccountInfoPage::~AccountInfoPage() {
    if (_weChat) _weChat->dispose();
    // The last avatar chosen is saved once, now; the request outlives the page.
    if (_logic->pendingAvatar()) {
        detach(_logic->closing(), QStringLiteral("avatar save"));
    }
}

void AccountInfoPage::onStart() {
    _logic->start();
    QPointer<AccountInfoPage> self(this);
    QTimer::singleShot(kReadyMs, this, [self] {
        if (self) self->setReadyNow();
    });
}

void AccountInfoPage::setReadyNow() {
    if (_ready) return;
    _ready = true;
    const User* user = AccountManager::instance().user();
    if (user && user->platform.value_or(0) != User::WeChat && !_weChat) {
        _weChat = new WeChatAuthHelper(_plugin, this);
        QPointer<AccountInfoPage> self(this);
        _weChat->init([self](const QString& code, bool web) {
            if (self) detach(self->_logic->_doBindWeiXin(code, web), QStringLiteral("WeChat binding"));
        });
    }
    rebuild();
}

void AccountInfoPage::rebuild() {
    if (!_ready || !AccountManager::instance().isLogin()) return;
    QWidget* old = _body;
    _body = buildBody();
    _stack->addWidget(_body);
    _stack->setCurrentWidget(_body);
    if (old) {
        _stack->removeWidget(old);
        old->deleteLater();
    }
}

QWidget* AccountInfoPage::buildBody() {
    using account_info_page_impl::InfoRow;
    const S& s = S::of();
    User user = *AccountManager::instance().user();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::l);
    QPointer<AccountInfoPage> self(this);
    if (QWidget* avatar = AvatarSlot::make({.avatar = _logic->pendingAvatar() ? _logic->pendingAvatar() : user.avatar,
                                            .showActions = true,
                                            .foldable = true,
                                            .confirmRandom = true},
                                           [self](const QString& url) {
                                               if (self) self->_logic->setPendingAvatar(url);
                                           }))
        col->addWidget(avatar, 0, Qt::AlignHCenter);
    col->addWidget(account_info_page_impl::group(
        {new InfoRow(s.nickname(), _logic->shownName(), [this] { _editName(); }),
         new InfoRow(s.register_date(), date_utils::time2Date(user.time.value_or(0)), {}, false, false, false),
         new InfoRow(s.register_new_account(), user.getAccount(), {}, false, false, false)}));
    QList<QWidget*> binds;
    for (const AccountBind& b : AccountInfoLogic::bindRows(user)) {
        const int type = b.type;
        binds << new InfoRow(
            b.title, b.value.value_or(s.bind_not()), [this, type] { _onBindClicked(type); }, _logic->inProgress(type));
    }
    if (!binds.isEmpty()) col->addWidget(account_info_page_impl::group(binds));
    col->addWidget(account_info_page_impl::group(
        {new InfoRow(s.login_record_manage(), QString(), [this] { LoginRecordManagePage::start(this); }),
         new InfoRow(
             s.logout(), QString(), [this] { _logoutAsked(); }, false, true)}));
    col->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

void AccountInfoPage::close() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void AccountInfoPage::showAlreadyBound(const QString& message) {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(this, s.common_tips(), message,
                                           {.confirmText = s.common_i_see(), .withCancel = false}),
           QStringLiteral("dialog"));
}

void AccountInfoPage::_editName() {
    const S& s = S::of();
    QPointer<AccountInfoPage> self(this);
    openTextFieldAlertDialog(this, s.nickname(), _logic->shownName(), s.nickname_input_hint(),
                             [self](const QString& text) {
                                 if (self) detach(self->_logic->_onSetName(text), QStringLiteral("nickname change"));
                             });
}

void AccountInfoPage::_onBindClicked(int type) {
    const S& s = S::of();
    const User* user = AccountManager::instance().user();
    if (!user) return;
    QPointer<AccountInfoPage> self(this);
    auto unbindOnConfirm = [self, type] {
        if (self) detach(self->_logic->unBindAccount(type), QStringLiteral("unbinding"));
    };
    const QColor error = AppTheme::current().scheme.error;
    switch (type) {
    case User::Phone:
        switch (_logic->phoneAction()) {
        case AccountInfoLogic::PhoneAction::Explain:
            detach(platform_utils::showDialogReact(this, s.unbind_phone(), s.unbind_phone_not_other_bind(),
                                                   {.confirmText = s.common_i_see(), .withCancel = false}),
                   QStringLiteral("dialog"));
            break;
        case AccountInfoLogic::PhoneAction::ConfirmUnbind:
            detach(platform_utils::showDialogReact(this, s.unbind_phone(), s.unbind_phone_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
            break;
        case AccountInfoLogic::PhoneAction::None: break;
        }
        break;
    case User::WeChat:
        if (!user->weixinid || user->weixinid->isEmpty()) {
            if (_weChat && !_weChat->startAuth())
                Toast::show(this, s.not_support() + QStringLiteral(": ") + s.platform_wechat());
        } else if (user->platform.value_or(0) != User::WeChat) {
            detach(platform_utils::showDialogReact(this, s.common_tips(), s.unbind_weixin_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
        }
        break;
    case User::Email:
        if (!user->email) {
            gotoPage(this, new RegisterVerifyPage(RegisterVerifyLogic::BindEmail));
        } else if (user->platform.value_or(0) != User::Email) {
            detach(platform_utils::showDialogReact(this, s.unbind_email(), s.unbind_email_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
        }
        break;
    default: Toast::show(this, s.not_support());
    }
}

void AccountInfoPage::_logoutAsked() {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(
               this, s.logout(), s.logout_confirm_msg(),
               {.confirmCallback = [] { detach(AccountInfoLogic::_logout(), QStringLiteral("sign-out")); },
                .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("dialog"));
}

void AccountInfoPage::_deleteAccount() {
    const S& s = S::of();
    QPointer<AccountInfoPage> self(this);
    detach(platform_utils::showDialogReact(this, s.cancel_account_title(), s.cancel_account_hint(),
                                           {.confirmCallback =
                                                [self] {
                                                    if (self) gotoPage(self, new DeleteAccoutnStep1);
                                                },
                                            .confirmText = s.cancel_account_view_risk(),
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("dialog"));
}
