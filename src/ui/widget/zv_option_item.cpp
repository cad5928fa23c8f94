/*
 * Assembles a tappable row from a title, an optional subtitle and an optional trailing widget on
 * top of the tap row base. The constructor does all the wiring; afterwards the theme watcher only
 * restyles the two labels.
 */
#include "ui/widget/zv_option_item.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/elided_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

OptionItem::OptionItem(const QString& title, QWidget* trailing, OptionItemOptions o, QWidget* parent)
    : ZVTapRow(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("optionItem"));
    setAccessibleName(title);
    // The options were moved into _o by the initialiser list, so from here on they must be read
    // from _o, not o.
    setOnTap(_o.onTap);
    // A switch or field at the end is read out under the row's title.
    if (trailing && trailing->accessibleName().isEmpty()) trailing->setAccessibleName(title);
    if (_o.decoration) {
        setCorners(_o.decoration->corners);
        setBackground(_o.decoration->color);
    } else {
        setBottomLine(true);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::s);
    _title = new ElidedLabel(title);
    _title->setObjectName(QStringLiteral("optionTitle"));
    // An absent and an empty subtitle are treated alike: _sub stays null, which subTitleLabel()
    // passes on to its callers.
    if (_o.subTitle && !_o.subTitle->isEmpty()) {
        auto* col = new QVBoxLayout;
        col->setSpacing(metrics::space::hair);
        col->addWidget(_title);
        _sub = new QLabel(*_o.subTitle);
        // QLabel detects rich text by default; plain text shows characters such as "<" as written.
        _sub->setTextFormat(Qt::PlainText);
        _sub->setObjectName(QStringLiteral("optionSubtitle"));
        _sub->setWordWrap(true);
        col->addWidget(_sub);
        row->addLayout(col, 1);
    } else {
        row->addWidget(_title, 1, Qt::AlignVCenter);
    }
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_title, t.bodyMedium);
        if (_sub) applyTextStyle(_sub, t.bodySmall);
    });
}
