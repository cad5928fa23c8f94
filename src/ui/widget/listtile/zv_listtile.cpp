/*
 * Builds a row from optional parts, laid out once in the constructor from left to right: leading
 * view, title with or without a subtitle, trailing view. Tap, corners and background are handed to
 * ZVTapRow, which paints the surface. What depends on the theme, margins and text styles, is set
 * in the AppTheme::watch callback.
 */
#include "ui/widget/listtile/zv_listtile.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/log_categories.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ZVListTile::ZVListTile(Options o, QWidget* parent) : ZVTapRow(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("listTile"));
    setOnTap(_o.onTap);
    if (_o.shape) setCorners(_o.shape->corners);
    setBackground(_o.backgroundColor);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    if (_o.leading) {
        row->addWidget(_o.leading, 0, Qt::AlignVCenter);
        row->addSpacing(metrics::space::m);
    }
    // A title view wins over title text; _titleLabel then stays null, and the accessible names and
    // title style below are skipped.
    if (_o.titleWidget) {
        _title = _o.titleWidget;
    } else {
        // A missing title is only logged; the row is still built with an empty label.
        if (!_o.title) qCWarning(lcUi) << "list tile without a title or title view";
        _titleLabel = new ElidedLabel(_o.title.value_or(QString()));
        _titleLabel->setObjectName(QStringLiteral("listTileTitle"));
        _title = _titleLabel;
        setAccessibleName(_titleLabel->fullText());
    }
    // Presence counts, not content: an empty subtitle still gets its line.
    const bool hasSub = _o.subTitle.has_value();
    if (hasSub) {
        auto* col = new QVBoxLayout;
        col->setSpacing(metrics::space::hair);
        col->addWidget(_title);
        _sub = new ElidedLabel(*_o.subTitle);
        _sub->setObjectName(QStringLiteral("listTileSubtitle"));
        col->addWidget(_sub);
        row->addLayout(col, 1);
    } else {
        row->addWidget(_title, 1, Qt::AlignVCenter);
    }
    if (_o.trailing) {
        row->addSpacing(metrics::space::s);
        row->addWidget(_o.trailing, 0, Qt::AlignVCenter);
        // A switch or field at the end is read out under the row's title.
        if (_titleLabel && _o.trailing->accessibleName().isEmpty())
            _o.trailing->setAccessibleName(_titleLabel->fullText());
    }
    AppTheme::watch(this, [this, row] {
        row->setContentsMargins(padding());
        const ThemeData& t = AppTheme::current();
        if (_titleLabel) applyTextStyle(_titleLabel, t.bodyLarge);
        if (_sub) applyTextStyle(_sub, t.bodySmall);
    });
}

QMargins ZVListTile::padding() const {
    // A null trailing view casts to null as well, so it counts as no switch.
    const bool nextToSwitch = qobject_cast<ZVSwitchWidget*>(_o.trailing) != nullptr;
    const int v = nextToSwitch || _o.subTitle ? metrics::space::s : metrics::space::m;
    const int side = halfListTilePadding();
    return {side, v, side, v};
}
