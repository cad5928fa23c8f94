#include "ui/parts/imagecrop/upload_image_tips_sheet.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/auth/pin_code_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/tips_sheet_frame.h"
#include "utils/app_config.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

UploadImageTipsSheet::UploadImageTipsSheet(std::function<void()> onConfirm, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("uploadImageTipsSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, metrics::space::xl, 0, metrics::space::xl);
    col->setSpacing(metrics::space::xl);
    col->addWidget(buildAuthAsset(QStringLiteral("assets/guide/upload_tips.svg"), 120), 0, Qt::AlignHCenter);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("uploadImageTipsText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setContentsMargins(metrics::space::xl, 0, metrics::space::xl, 0);
    connect(text, &QLabel::linkActivated, this, [this](const QString&) {
        const QString help = AppConfig::string("links.docs_host") + QStringLiteral("/image_policy.html");
        GotoHandler::instance().open(this, help);
    });
    col->addWidget(text);
    QPointer<UploadImageTipsSheet> self(this);
    _confirm = buildSimpleSheetConfirmButtonWidget(S::of().common_i_see(), [self, onConfirm] {
        if (self) {
            if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
        }
        if (onConfirm) onConfirm();
    });
    _confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(_confirm);
    col->addWidget(buildSafeAreaEmpty());
    AppTheme::watch(text, [text] {
        const ThemeData& t = AppTheme::current();
        applyFormat(text, textformat::body);
        text->setText(QStringLiteral("%1 <a href=\"more\" style=\"color:%2;text-decoration:underline;\">%3</a>")
                          .arg(S::of().upload_image_tips().toHtmlEscaped(), t.scheme.secondary.name(),
                               S::of().common_see_more().toHtmlEscaped()));
    });
}
