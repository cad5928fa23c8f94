/*
 * Lays out a title view and an optional trailing view in one row and paints a card background
 * behind them. The constructor builds the row once; the theme watcher sets margins and title
 * style, and painting reads the current theme afresh. Both margins and background are offset by
 * topMargin(), so the content stays aligned with the card.
 */
#include "ui/widget/zv_option_group.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

OptionGroup::OptionGroup(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("optionGroup"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(metrics::space::s);
    ElidedLabel* label = nullptr;
    if (_o.titleBuilder) {
        _title = _o.titleBuilder(this);
    } else {
        label = new ElidedLabel(_o.title.value_or(QString()));
        label->setObjectName(QStringLiteral("optionGroupTitle"));
        label->setAccessibleName(QString());
        _title = label;
    }
    row->addWidget(_title, 1, Qt::AlignVCenter);
    if (_o.trailingBuilder) {
        if (QWidget* t = _o.trailingBuilder(this)) row->addWidget(t, 0, Qt::AlignVCenter);
    }
    // The top margin includes the gap above the card: with the default of 12 the content starts at
    // 12 + metrics::space::s. label stays null when titleBuilder made the view, so a built title
    // keeps its own style.
    AppTheme::watch(this, [this, row, label] {
        const int side = halfListTilePadding();
        row->setContentsMargins(side, topMargin() + metrics::space::s, side, metrics::space::s);
        if (label) applyTextStyle(label, AppTheme::current().bodyMedium.with(std::nullopt, std::nullopt, 700));
        update();
    });
}

int OptionGroup::topMargin() const { return qRound(_o.topMargin); }

void OptionGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor, .onlyTop = true})
        .paint(p, QRectF(rect()).adjusted(0, topMargin(), 0, 0));
}
