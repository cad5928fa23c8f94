/*
 * Fills a list sheet with the user's stored tag groups, less the excluded ids. The base class gets
 * its data from loadFromDB(), while needRefresh() and loadFromAPI() are answered so that the list
 * stays local. buildItem() turns each group into a row whose tap goes through the sheet's onSelect
 * to the caller's callback.
 */
#include "ui/tags/group/select_tag_group_widget.h"

#include "database/tag_dao.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

SelectTagGroupWidget::SelectTagGroupWidget(QSet<QString> excludeGroupIds, std::function<void(const TagGroup&)> onSelect,
                                           QWidget* parent)
    : AbsListSheetState<TagGroup>(
          {.onSelect = [onSelect](const TagGroup& g, int) { onSelect(g); }, .title = S::of().tag_option_change_group()},
          parent),
      _exclude(std::move(excludeGroupIds)) {
    setObjectName(QStringLiteral("selectTagGroup"));
}

void SelectTagGroupWidget::open(const QWidget* context, QSet<QString> excludeGroupIds,
                                std::function<void(const TagGroup&)> onSelect) {
    // The callback is built before openSheet() returns the route id, so both share this int: it
    // holds 0 at first and the real id by the time a row is tapped.
    auto route = std::make_shared<int>(0);
    QPointer<QWidget> ctx(const_cast<QWidget*>(context));
    *route = openSheet(context, [=] {
        // The context is held weakly, as it may be destroyed while the sheet is open; then no
        // route is closed, but onSelect still runs.
        return new SelectTagGroupWidget(excludeGroupIds, [ctx, route, onSelect](const TagGroup& g) {
            if (ctx)
                if (auto* nav = Navigator::of(ctx)) nav->closeRoute(*route);
            onSelect(g);
        });
    });
}

QCoro::Task<std::optional<QList<TagGroup>>> SelectTagGroupWidget::loadFromDB() {
    // The filter works on its own copy of the set and so does not reach back into the widget.
    const QSet<QString> exclude = _exclude;
    co_return TagGroupDao().listAllOfUser([exclude](TagGroup& g) { return !exclude.contains(g.id); });
}

QCoro::Task<bool> SelectTagGroupWidget::needRefresh(std::optional<QList<TagGroup>>) { co_return false; }

QCoro::Task<std::optional<QList<TagGroup>>> SelectTagGroupWidget::loadFromAPI() { co_return QList<TagGroup>(); }

QWidget* SelectTagGroupWidget::buildItem(const TagGroup& item, int index) {
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("tagGroupRow"));
    row->setBottomLine(true);
    row->setBackground(QColor(Qt::transparent));
    // A group without a name gives an empty label and an empty accessible name.
    row->setAccessibleName(item.name.value_or(QString()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    h->addWidget(themedLabel(item.name.value_or(QString()), textformat::body, false), 1);
    row->setOnTap([this, item, index] {
        if (widget().onSelect) widget().onSelect(item, index);
    });
    return row;
}
