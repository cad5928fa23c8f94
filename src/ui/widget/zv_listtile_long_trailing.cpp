/*
 * Builds a tappable row with a title, an optional subtitle and one kind of trailing content,
 * chosen once in the constructor. Widgets win over text, and text over an empty stretch. The theme
 * watcher then sets the margins, fonts and colours of whichever labels were made, so the label
 * pointers double as flags for the parts that exist.
 */
#include "ui/widget/zv_listtile_long_trailing.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/elided_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

ListTileWithLongTrailing::ListTileWithLongTrailing(Options o, QWidget* parent) : ZVTapRow(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("longTrailingTile"));
    setAccessibleName(_o.title);
    setOnTap(_o.onTap);
    if (_o.shape) setCorners(_o.shape->corners);
    setBottomLine(_o.withDivider);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    _title = new ElidedLabel(_o.title);
    _title->setObjectName(QStringLiteral("longTrailingTitle"));
    if (_o.subTitle) {
        auto* col = new QVBoxLayout;
        col->setSpacing(metrics::space::hair);
        col->addWidget(_title);
        _sub = new ElidedLabel(*_o.subTitle);
        _sub->setObjectName(QStringLiteral("longTrailingSubtitle"));
        col->addWidget(_sub);
        row->addLayout(col);
    } else {
        row->addWidget(_title, 0, Qt::AlignVCenter);
    }
    row->addSpacing(metrics::space::m);
    // A single widget gets the whole remaining width as its cell and sits at the right of it.
    // Several keep their own sizes behind a stretch. Either way trailingLabel() and chevron() stay
    // null, and the layout makes the widgets children of this row.
    if (_o.trailingWidgets.size() == 1) {
        row->addWidget(_o.trailingWidgets.first(), 1, Qt::AlignRight | Qt::AlignVCenter);
    } else if (!_o.trailingWidgets.isEmpty()) {
        auto* group = new QHBoxLayout;
        group->setSpacing(metrics::space::xs);
        for (QWidget* w : _o.trailingWidgets)
            group->addWidget(w, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addLayout(group);
    } else if (_o.trailingText) {
        _trailing = new ElidedLabel(*_o.trailingText);
        _trailing->setObjectName(QStringLiteral("longTrailingText"));
        _trailing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Takes what the title leaves, down to its ellipsis.
        _trailing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(_trailing, 1, Qt::AlignVCenter);
        if (_o.chevron) {
            _chevron = new ArrowIndicatorRightWidget({.isRight = true});
            row->addWidget(_chevron, 0, Qt::AlignVCenter);
        }
    } else {
        row->addStretch(1);
    }
    AppTheme::watch(this, [this, row] {
        row->setContentsMargins(padding());
        const ThemeData& t = AppTheme::current();
        if (_o.titleFormat)
            applyFormat(_title, *_o.titleFormat);
        else
            applyTextStyle(_title, t.bodyLarge);
        if (_sub) applyTextStyle(_sub, buildHintTextStyle(this));
        if (_trailing) {
            if (_o.trailingFormat)
                applyFormat(_trailing, *_o.trailingFormat);
            else
                applyTextStyle(_trailing, _o.trailingStyle.value_or(t.bodyMedium));
            // A layout takes the minimum of an Ignored width as 0, so without this the value could
            // vanish entirely. It is measured after the style is applied, because it depends on
            // the font.
            _trailing->setMinimumWidth(_trailing->minimumSizeHint().width());
            if (_chevron)
                _chevron->setColor(!_o.trailingFormat && _o.trailingStyle && _o.trailingStyle->color.isValid()
                                       ? std::optional<QColor>(_o.trailingStyle->color)
                                       : std::nullopt);
        }
    });
}

QMargins ListTileWithLongTrailing::padding() const {
    // Only the space above and below depends on the subtitle; the sides are the same for both
    // kinds of row.
    const int v = _o.subTitle ? metrics::space::m : metrics::space::l;
    const int side = halfListTilePadding();
    return {side, v, side, v};
}
