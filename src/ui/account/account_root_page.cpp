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
#include "ui/widget/avatar_widget.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/zv_process_button.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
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
    AvatarBackdrop() {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        auto* avatar = new AvatarWidget(kAvatarSize);
        l->addWidget(avatar);
        setFixedSize(avatar->sizeHint());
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
QLabel* label(const QString& t, bool hint, double size, bool bold = false) {
    auto* l = new QLabel(t);
    l->setWordWrap(true);
    auto restyle = [l, hint, size, bold] {
        const ThemeData& th = AppTheme::current();
        l->setStyleSheet(QStringLiteral("color:%1;font-size:%2pt;%3")
                             .arg((hint ? th.hintColor : th.bodyLarge.color).name())
                             .arg(size)
                             .arg(bold ? QStringLiteral("font-weight:700;") : QString()));
    };
    restyle();
    AppTheme::watch(l, restyle);
    return l;
}
} // namespace account_root_page_impl

TokenRefreshCompatWidget::TokenRefreshCompatWidget(QWidget* parent) : QWidget(parent) {
    using account_root_page_impl::label;
    setObjectName(QStringLiteral("tokenRefreshCompat"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new WidthResponsiveFrame([](QWidget*) {
        const S& s = S::of();
        auto* body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(metrics::space::m);
        l->addWidget(label(s.token_refresh_tips_title(), false, metrics::font::headline, true));
        l->addWidget(label(s.token_refresh_tips_content(), true, metrics::font::body));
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

LeftSideHeaderPC::LeftSideHeaderPC(QWidget* parent) : QWidget(parent) {
    using account_root_page_impl::label;
    setObjectName(QStringLiteral("leftSideHeaderPC"));
    setCursor(Qt::PointingHandCursor);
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
    auto* title = label(name, false, metrics::font::titleLarge, true);
    title->setTextFormat(Qt::PlainText);
    col->addWidget(title);
    const S& s = S::of();
    col->addWidget(label(s.register_day_prefix() + QStringLiteral(" ") + QString::number(u.dayCount()) +
                             QStringLiteral(" ") + s.register_day_suffix(),
                         true, metrics::font::caption));
    row->addLayout(col, 1);
}

void LeftSideHeaderPC::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) gotoPage(this, new AccountInfoPage);
}

AccountRootPage::AccountRootPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("accountRootPage"));
    account_widgets::paintCanvas(this);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    QPointer<AccountRootPage> self(this);
    _changeToken = listen(events::accountChange, [self](bool) {
        if (self) self->rebuild();
    });
    _refreshToken = listen(events::accountRefresh, [self](bool) {
        if (self) self->rebuild();
    });
    rebuild();
}

AccountRootPage::~AccountRootPage() {
    unlisten(events::accountChange, _changeToken);
    unlisten(events::accountRefresh, _refreshToken);
}

void AccountRootPage::rebuild() {
    if (_content) {
        _layout->removeWidget(_content);
        _content->deleteLater();
    }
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
        l->addWidget(account_widgets::card(new LeftSideHeaderPC), 0, Qt::AlignTop);
        l->addStretch(1);
        _content = box;
    }
    _layout->addWidget(_content);
}
