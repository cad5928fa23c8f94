#include "ui/account/loginrecord/login_record_manage.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/account/account_widgets.h"
#include "ui/assets/icon_view.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/platform_utils.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_builders.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace login_record_manage_impl {
QPushButton* smallButton(const QString& text, bool alert) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    auto restyle = [b, alert] {
        const ThemeData& t = AppTheme::current();
        const QColor fg = alert ? t.scheme.error : t.scheme.secondary;
        b->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;border:1px solid %1;border-radius:%2px;background:transparent;"
                           "padding:%3px %4px;font-size:%5pt;}")
                .arg(fg.name())
                .arg(metrics::radius::s)
                .arg(metrics::space::xs)
                .arg(metrics::space::m)
                .arg(metrics::font::caption));
    };
    restyle();
    AppTheme::watch(b, restyle);
    return b;
}
} // namespace login_record_manage_impl

LoginRecordItemWidget::LoginRecordItemWidget(const LoginRecord& record, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), _current(record.isCurrentLogin()) {
    setObjectName(QStringLiteral("loginRecordItem"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    auto* name = new QLabel(record.name);
    auto* time = new QLabel(date_utils::time2DateTimeNoSecond(record.time));
    col->addWidget(name);
    col->addWidget(time);
    row->addLayout(col, 1);
    const S& s = S::of();
    QPushButton* action = _current ? login_record_manage_impl::smallButton(s.login_record_current(), false)
                                   : login_record_manage_impl::smallButton(s.common_delete(), true);
    action->setObjectName(_current ? QStringLiteral("current") : QStringLiteral("delete"));
    if (!_current) connect(action, &QPushButton::clicked, this, [f = std::move(onDelete)] { f(); });
    row->addWidget(action);
    auto restyle = [this, name, time] {
        const ThemeData& t = AppTheme::current();
        setStyleSheet(QStringLiteral("#loginRecordItem{background:%1;border-radius:%2px;}")
                          .arg(t.cardColor.name())
                          .arg(metrics::radius::m));
        name->setStyleSheet(
            QStringLiteral("color:%1;font-size:%2pt;").arg(t.bodyLarge.color.name()).arg(metrics::font::body));
        time->setStyleSheet(
            QStringLiteral("color:%1;font-size:%2pt;").arg(t.hintColor.name()).arg(metrics::font::caption));
    };
    restyle();
    AppTheme::watch(this, restyle);
}

LoginRecordManagePage::LoginRecordManagePage(QWidget* parent)
    : BasePage(parent), _logic(new LoginRecordManageLogic(this, this)) {
    setObjectName(QStringLiteral("loginRecordManagePage"));
    account_widgets::paintCanvas(this);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* help = ZVAppBar::buildSimpleBarAction(
        this, [this] { showHelp(); }, {.icon = QStringLiteral("help_outline"), .tooltips = s.common_shuoming()});
    help->setObjectName(QStringLiteral("loginRecordHelp"));
    auto* close = account_widgets::closeAction(this);
    col->addWidget(app_theme::buildAppBar(s.login_record_manage(), {.actions = {help}, .leading = close}));
    auto* holder = new QWidget;
    _stack = new QStackedLayout(holder);
    auto* spinnerBox = new QWidget;
    auto* sl = new QVBoxLayout(spinnerBox);
    sl->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
    _stack->addWidget(spinnerBox);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listBody = new QWidget;
    _list = new QVBoxLayout(listBody);
    _list->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    _list->setSpacing(metrics::space::m);
    _list->addStretch(1);
    scroll->setWidget(listBody);
    _stack->addWidget(scroll);
    col->addWidget(holder, 1);
}

void LoginRecordManagePage::start(QWidget* context) {
    if (Responsive::isMobile(context)) {
        gotoPage(context, new LoginRecordManagePage);
        return;
    }
    openSheet(context, [] { return new LoginRecordManagePage; }, {.showAsDialog = true});
}

void LoginRecordManagePage::onStart() { detach(_logic->load(), QStringLiteral("login records")); }

void LoginRecordManagePage::listChanged() {
    for (LoginRecordItemWidget* r : _rows)
        r->deleteLater();
    _rows.clear();
    if (!_logic->records()) {
        _stack->setCurrentIndex(0);
        return;
    }
    int at = 0;
    for (const LoginRecord& record : *_logic->records()) {
        auto* row = new LoginRecordItemWidget(record, [this, record] { askDelete(record); });
        _list->insertWidget(at++, row);
        _rows << row;
    }
    _stack->setCurrentIndex(1);
}

void LoginRecordManagePage::askDelete(const LoginRecord& record) {
    const S& s = S::of();
    QPointer<LoginRecordManagePage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_delete(), s.login_record_delete_confirm_msg(),
                                           {.confirmCallback =
                                                [self, record] {
                                                    if (!self) return;
                                                    detach(self->_logic->_doDelete(record),
                                                           QStringLiteral("login record deletion"));
                                                },
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("dialog"));
}

void LoginRecordManagePage::showHelp() {
    const S& s = S::of();
    openSheet(this, [] {
        const S& s = S::of();
        TileTipsListSheet::Options o;
        o.title = s.common_shuoming();
        o.items = {{s.login_record_tips_delete(), s.login_record_tips_delete_hint(), std::nullopt},
                   {s.login_record_tips_reset(), s.login_record_tips_reset_hint(), std::nullopt},
                   {s.login_record_tips_repeat(), s.login_record_tips_repeat_hint(), std::nullopt}};
        return new TileTipsListSheet(o);
    });
    Q_UNUSED(s);
}
