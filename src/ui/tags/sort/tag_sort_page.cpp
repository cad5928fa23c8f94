#include "ui/tags/sort/tag_sort_page.h"

#include "core/crash/detach.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/tags/manage/tag_ops_logic.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page_parts.h"
#include "ui/widget/tag/tag_widget.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace tag_sort_page {
ZVTapRow* sortRow(QLabel* name) {
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("tagSortRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::s, metrics::space::m);
    h->addWidget(name, 1);
    h->addWidget(new SortHandleWidget);
    row->setAccessibleName(name->text());
    return row;
}
QWidget* wrapRow(ZVTapRow* row) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
    return w;
}
} // namespace tag_sort_page

TagSortPageBase::TagSortPageBase(const QString& title, bool inDialog, QWidget* parent)
    : BasePage(parent), _inDialog(inDialog) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    _bar = new ZVAppBar({.closeIcon = inDialog ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                         .title = title,
                         .tapScrollToTop = true});
    _col->addWidget(_bar);
    if (inDialog) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
}

void TagSortPageBase::onStart() {
    QPointer<TagSortPageBase> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

void TagSortPageBase::load() {
    _keys = loadKeys();
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    col->addWidget(new SortTipsWidget);
    _view = new ReorderableListView({.keys = _keys,
                                     .itemBuilder = [this](const QString& key) { return buildRow(key); },
                                     .onReorder = [this](int, int, const QStringList& o) { onReorder(o); }});
    _view->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    col->addWidget(_view, 1);
    _col->addWidget(body, 1);
    styleRows();
    updateActions();
}

void TagSortPageBase::styleRows() { sort_page_parts::styleRows(_view); }

void TagSortPageBase::onReorder(const QStringList& order) {
    if (order.size() != _keys.size()) return;
    _changed = _changed || order != _keys;
    _keys = order;
    styleRows();
    updateActions();
}

void TagSortPageBase::updateActions() {
    _bar->setActions(sort_page_parts::saveActions(this, _changed, _saving,
                                                  [this] { detach(this->save(), QStringLiteral("tag sort")); }));
}

QCoro::Task<void> TagSortPageBase::save() {
    if (_saving) co_return;
    QPointer<TagSortPageBase> self(this);
    _saving = true;
    updateActions();
    const bool ok = co_await send(_keys);
    if (!self) co_return;
    if (ok) {
        self->_saving = false;
        self->_changed = false;
    }
    if (auto* nav = Navigator::of(self)) nav->closeRouteOf(self);
}

TagGroupSortPage::TagGroupSortPage(bool inDialog, QWidget* parent)
    : TagSortPageBase(S::of().tag_group_sort_title(), inDialog, parent) {
    setObjectName(QStringLiteral("tagGroupSortPage"));
}

QStringList TagGroupSortPage::loadKeys() {
    _list = TagDao().listAllTags({.withTagList = false});
    QStringList keys;
    for (const TagGroup& g : _list)
        keys << g.id;
    return keys;
}

QWidget* TagGroupSortPage::buildRow(const QString& key) {
    QString name;
    for (const TagGroup& g : _list)
        if (g.id == key) name = g.name.value_or(QString());
    return tag_sort_page::wrapRow(tag_sort_page::sortRow(themedLabel(name, textformat::body.bold(), false)));
}

QCoro::Task<bool> TagGroupSortPage::send(QStringList order) {
    QHash<QString, TagGroup> byId;
    for (const TagGroup& g : _list)
        byId.insert(g.id, g);
    QList<TagGroup> sorted;
    for (const QString& id : order)
        sorted << byId.value(id);
    co_return co_await tag_ops::reorderGroups(sorted);
}

TagSortPage::TagSortPage(std::optional<QString> groupId, bool inDialog, QWidget* parent)
    : TagSortPageBase(S::of().tag_sort_title(), inDialog, parent), _groupId(std::move(groupId)) {
    setObjectName(QStringLiteral("tagSortPage"));
}

QStringList TagSortPage::loadKeys() {
    _list = TagDao().listByGroupId(_groupId);
    QStringList keys;
    for (const Tag& t : _list)
        keys << t.id;
    return keys;
}

QWidget* TagSortPage::buildRow(const QString& key) {
    Tag tag;
    for (const Tag& t : _list)
        if (t.id == key) tag = t;
    QLabel* name = themedLabel(tag.name, textformat::body.bold(), false);
    Tag copy = tag;
    if (const auto c = copy.getTagColor()) {
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, *c);
        name->setPalette(pal);
    }
    return tag_sort_page::wrapRow(tag_sort_page::sortRow(name));
}

QCoro::Task<bool> TagSortPage::send(QStringList order) {
    QHash<QString, Tag> byId;
    for (const Tag& t : _list)
        byId.insert(t.id, t);
    QList<Tag> sorted;
    for (const QString& id : order)
        sorted << byId.value(id);
    co_return co_await tag_ops::reorderTags(sorted);
}
