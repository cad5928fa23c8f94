#include "ui/parts/notice/config_kit_notice_dialog.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/notice/config_kit_dialog_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

ConfigKitNoticeDialog::ConfigKitNoticeDialog(ConfigKitNotice notice, QWidget* parent)
    : QWidget(parent), _notice(std::move(notice)) {
    setObjectName(QStringLiteral("configKitNoticeDialog"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::m);

    _title = new QLabel;
    _title->setObjectName(QStringLiteral("noticeTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setText(_notice.title);
    col->addWidget(_title);

    _content = new QLabel;
    _content->setObjectName(QStringLiteral("noticeContent"));
    _content->setTextFormat(Qt::PlainText);
    _content->setWordWrap(true);
    _content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _content->setText(_notice.content);
    col->addWidget(_content);

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    QPointer<ConfigKitNoticeDialog> self(this);
    _close = ZVDialogReact::buildCancelButton(this, S::of().common_close());
    _close->setObjectName(QStringLiteral("noticeClose"));
    row->addWidget(_close, 1);
    const QString linkTitle = config_kit_dialog_logic::noticeLinkTitle(_notice);
    if (!linkTitle.isEmpty()) {
        const ThemeData& t = AppTheme::current();
        _link = ZVDialogReact::buildActionButton(linkTitle, t.scheme.secondary, AppTheme::color(ColorRole::OnAccent),
                                                 [self] {
                                                     if (!self) return;
                                                     const std::optional<QString> url = self->_notice.gotoUrl;
                                                     Navigator* nav = Navigator::of(self);
                                                     if (nav) nav->closeRouteOf(self);
                                                     GotoHandler::instance().open(nav, url);
                                                 });
        _link->setObjectName(QStringLiteral("noticeLink"));
        QFont f = _link->font();
        f.setBold(true);
        _link->setFont(f);
        row->addWidget(_link, 1);
    }
    col->addLayout(row);

    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_title, t.appBarTitle);
        applyTextStyle(_content, t.bodyMedium);
    });
}

QSize ConfigKitNoticeDialog::sizeHint() const {
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), metrics::size::dialogWidth - 2 * metrics::space::xl));
    return s;
}

int showConfigKitNoticeDialog(const QWidget* context, const ConfigKitNotice& notice) {
    ZVDialogReact::Options o;
    o.content = new ConfigKitNoticeDialog(notice);
    return showZVDialog(context, new ZVDialogReact(o),
                        {.barrierDismissible = false, .name = QStringLiteral("configkit_notice")});
}
