/*
 * Styles the list's rows as one card and builds the bar action from the page's state. Both work
 * from the current state alone, so the page calls them again after each change of order, and
 * saveActions also when saving starts or is refused.
 */
#include "ui/widget/reorder/sort_page_parts.h"

#include "generated/s.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/reorderable_list_view.h"

namespace sort_page_parts {

void styleRows(const ReorderableListView* view) {
    if (!view) return;
    const QStringList keys = view->keys();
    for (int i = 0; i < keys.size(); ++i) {
        QWidget* w = view->rowOf(keys[i]);
        // Checked before the ZVTapRow lookup, so such a row needs none.
        if (w && w->property(kStandsApart).toBool()) continue;
        auto* row = w ? w->findChild<ZVTapRow*>() : nullptr;
        if (!row) continue;
        // A single row is both first and last, so it gets all four corners rounded and no line.
        const double top = i == 0 ? metrics::radius::m : 0;
        const double bottom = i == keys.size() - 1 ? metrics::radius::m : 0;
        row->setCorners({top, top, bottom, bottom});
        row->setBottomLine(i != keys.size() - 1);
    }
}

// Saving without a change gives an empty list, as both branches need changed. The widgets are new
// on each call.
QList<QWidget*> saveActions(QWidget* owner, bool changed, bool saving, std::function<void()> onSave) {
    QList<QWidget*> actions;
    if (changed && saving) {
        auto* spin = new ActivityIndicator(metrics::size::spinner);
        spin->setObjectName(QStringLiteral("sortSaving"));
        actions << spin;
    } else if (changed) {
        TextStyle style = AppTheme::current().bodyMedium;
        style.color = AppTheme::current().scheme.secondary;
        style.weight = 700;
        QWidget* save = ZVAppBar::buildSimpleBarAction(owner, std::move(onSave),
                                                       {.title = S::of().common_save(), .titleTextStyle = style});
        save->setObjectName(QStringLiteral("sortSave"));
        actions << save;
    }
    return actions;
}

} // namespace sort_page_parts
