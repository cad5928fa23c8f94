/*
 * Backs the drag-to-sort pages for tag groups and for the tags of one group. loadKeys reads the
 * rows from the local database into _list and returns their ids, and buildRow and sendOrder later
 * look those ids up in the same _list, so loadKeys has to run first. On save, send passes the
 * final id order to the subclass's sendOrder, which turns it back into full objects for tag_ops.
 */
#include "ui/tags/sort/tag_sort_page.h"

#include "database/tag_dao.h"
#include "generated/s.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QHash>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace tag_sort_page {
// The name label takes all the spare width through its stretch of 1, which keeps the drag handle
// at the trailing edge.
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
    : SortPage({.title = title, .inDialog = inDialog, .tapScrollToTop = true, .taskName = QStringLiteral("tag sort")},
               parent) {}

// Drops the result of sendOrder and reports true, so a refused order still counts as done; only an
// exception would get past this.
QCoro::Task<bool> TagSortPageBase::send(QStringList order) {
    co_await sendOrder(std::move(order));
    co_return true;
}

TagGroupSortPage::TagGroupSortPage(bool inDialog, QWidget* parent)
    : TagSortPageBase(S::of().tag_group_sort_title(), inDialog, parent) {
    setObjectName(QStringLiteral("tagGroupSortPage"));
}

QStringList TagGroupSortPage::loadKeys() {
    // Groups are loaded without their tags, since a row shows just the name.
    _list = TagDao().listAllTags({.withTagList = false});
    QStringList keys;
    for (const TagGroup& g : _list)
        keys << g.id;
    return keys;
}

// A group without a name gets an empty label, as does a key that is not in _list.
QWidget* TagGroupSortPage::buildRow(const QString& key) {
    QString name;
    for (const TagGroup& g : _list)
        if (g.id == key) name = g.name.value_or(QString());
    return tag_sort_page::wrapRow(tag_sort_page::sortRow(themedLabel(name, textformat::body.bold(), false)));
}

QCoro::Task<bool> TagGroupSortPage::sendOrder(QStringList order) {
    QHash<QString, TagGroup> byId;
    for (const TagGroup& g : _list)
        byId.insert(g.id, g);
    // With _list a, b, c and order c, a, b, this yields the full groups c, a, b. An id absent from
    // _list would add a default-constructed group, so order must hold only keys from loadKeys.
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
    // A tag without a colour keeps the label's themed text colour; otherwise only the WindowText
    // role changes, which QLabel draws its text with.
    if (const auto c = copy.getTagColor()) {
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, *c);
        name->setPalette(pal);
    }
    return tag_sort_page::wrapRow(tag_sort_page::sortRow(name));
}

// The order is taken by value so that it lives in the coroutine frame across the co_await.
QCoro::Task<bool> TagSortPage::sendOrder(QStringList order) {
    QHash<QString, Tag> byId;
    for (const Tag& t : _list)
        byId.insert(t.id, t);
    QList<Tag> sorted;
    for (const QString& id : order)
        sorted << byId.value(id);
    co_return co_await tag_ops::reorderTags(sorted);
}
