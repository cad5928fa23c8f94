/*
 * Stacks a formatted amount above its label, centred between two equal stretches, with both texts
 * set once in the constructor and both styles applied by a single theme watcher.
 */
#include "ui/common/header_money_item_widget.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

HeaderMoneyItemWidget::HeaderMoneyItemWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("headerMoneyItem"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s);
    col->setSpacing(metrics::space::hair);
    col->addStretch(1);
    _money = new QLabel(date_utils::formatMoney(_o.money));
    _money->setTextFormat(Qt::PlainText);
    _money->setObjectName(QStringLiteral("headerMoney"));
    _money->setAlignment(Qt::AlignCenter);
    col->addWidget(_money);
    _label = new QLabel(_o.label);
    // Plain text keeps QLabel from detecting markup, so a label containing tags is shown as
    // written.
    _label->setTextFormat(Qt::PlainText);
    _label->setObjectName(QStringLiteral("headerMoneyLabel"));
    _label->setAlignment(Qt::AlignCenter);
    col->addWidget(_label);
    col->addStretch(1);
    AppTheme::watch(this, [this] {
        TextStyle money = buildMoneyBoldText(16);
        // The amount style may come without a valid colour; the body colour of the current theme
        // then stands in.
        if (!money.color.isValid()) money.color = AppTheme::current().bodyMedium.color;
        applyTextStyle(_money, money);
        applyTextStyle(_label, buildHintTextStyle(this));
    });
}
