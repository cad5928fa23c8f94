/*
 * Shows one of three contents on the account root page: a notice to sign in again when the token
 * needs it, the sign-in tips when nobody is signed in, or a card that opens the profile.
 * AccountRootPage picks among them in rebuild(), first from its constructor and then on account
 * change and refresh events. The header reads the user once while it is built, so new account data
 * reaches the screen by replacing the content, not by updating it.
 */
#include "ui/account/account_root_page.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/events.h"
#include "generated/s.h"
#include "ui/account/account_info_page.h"
#include "ui/account/account_widgets.h"
#include "ui/account/login_completion_logic.h"
#include "ui/account/login_page.h"
#include "ui/account/login_tips_widget.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/avatar_widget.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/zv_process_button.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace account_root_page_impl {
constexpr int kAvatarSize = 48;

// The avatar's rings are white washes made for a coloured header: on the card they sit on a
// disc of the divider colour, else a white picture on a white card would not show.
class AvatarBackdrop : public QWidget {
public:
    // The size comes from the avatar's own hint, so the disc, which fills rect(), covers the
    // avatar's whole area whatever the widget adds around the picture.
    AvatarBackdrop() {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        auto* avatar = new AvatarWidget(kAvatarSize);
        l->addWidget(avatar);
        setFixedSize(avatar->sizeHint());
        // The colour is looked up on each paint, so a theme change needs no more than a repaint.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().dividerColor);
        p.drawEllipse(QRectF(rect()));
    }
};
} // namespace account_root_page_impl

TokenRefreshCompatWidget::TokenRefreshCompatWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tokenRefreshCompat"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The builder makes a complete card on each call and fetches its texts itself, so it keeps no
    // reference to the constructor's locals.
    col->addWidget(new WidthResponsiveFrame([](QWidget*) {
        const S& s = S::of();
        auto* body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(metrics::space::m);
        l->addWidget(themedLabel(s.token_refresh_tips_title(), textformat::headline));
        l->addWidget(themedLabel(s.token_refresh_tips_content(), textformat::body.in(TextColor::Hint)));
        // The old session ends before the login page opens. body is captured because the
        // navigation needs a widget to start from.
        auto* button = new ProcessButton(s.token_refresh_logon(), [body] {
            // The root page replaces this notice later; it is still here for the push.
            AccountManager::instance().onLogout();
            gotoPage(body, new LoginPage);
        });
        l->addWidget(button);
        return account_widgets::card(body);
    }));
    Q_UNUSED(s);
}

// The row is filled once from the current user. Without one it keeps its margins and has no
// content; rebuild() creates it only when somebody is signed in.
LeftSideHeaderPC::LeftSideHeaderPC(QWidget* parent) : ZVTapRow(parent) {
    setObjectName(QStringLiteral("leftSideHeaderPC"));
    // The card around it is the surface; the row adds the focus ring and the pressed wash.
    setBackground(QColor(Qt::transparent));
    setOnTap([this] { gotoPage(this, new AccountInfoPage); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    row->setSpacing(metrics::space::m);
    const User* user = AccountManager::instance().user();
    if (!user) return;
    User u = *user;
    const QString name = u.name.value_or(QString()).trimmed();
    row->addWidget(new account_root_page_impl::AvatarBackdrop);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    col->addWidget(themedLabel(name, textformat::titleLarge.bold()));
    const S& s = S::of();
    // With a day count of 12 the text reads prefix, 12, suffix, parted by blanks. The same string
    // serves as the accessible description.
    const QString days = s.register_day_prefix() + QStringLiteral(" ") + QString::number(u.dayCount()) +
                         QStringLiteral(" ") + s.register_day_suffix();
    col->addWidget(themedLabel(days, textformat::caption));
    row->addLayout(col, 1);
    setAccessibleName(name);
    setAccessibleDescription(days);
}

AccountRootPage::AccountRootPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("accountRootPage"));
    account_widgets::paintCanvas(this);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    // The first content is in place before start(), so an event handler always finds something to
    // replace.
    rebuild();
    // The root page is built before it is first shown; a sign-in before that still rebuilds it.
    start();
}

// Both events lead to the same full rebuild and their bool is ignored, since rebuild() asks for
// the current state itself.
std::optional<BaseState::Handlers> AccountRootPage::initEventBus() {
    QPointer<AccountRootPage> self(this);
    auto rebuild = [self](bool) {
        if (self) self->rebuild();
    };
    return Handlers().on(events::accountChange, rebuild).on(events::accountRefresh, rebuild);
}

void AccountRootPage::rebuild() {
    if (_content) {
        _layout->removeWidget(_content);
        // Deletion is deferred because the content may be the source of the call: the notice's
        // button calls onLogout() and then still uses its body to open the login page.
        _content->deleteLater();
    }
    // Tested before the sign-in state, so the notice wins whether or not a user is still signed
    // in.
    if (LoginTokenRefresher::needRefresh()) {
        _content = new TokenRefreshCompatWidget;
    } else if (!AccountManager::instance().isLogin()) {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(new LoginTipsWidget);
        _content = scroll;
    } else {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        // The top alignment and the stretch below keep the card at its natural height instead of
        // filling the page.
        l->addWidget(account_widgets::card(new LeftSideHeaderPC), 0, Qt::AlignTop);
        l->addStretch(1);
        _content = box;
    }
    _layout->addWidget(_content);
}
