/*
 * Runs a sort page from loading to saving, with the keys, the rows and the request supplied by a
 * subclass through loadKeys, buildRow and send. onStart schedules load, which creates the list;
 * until then _view is null. Each reorder comes back through onReorder, which updates _keys, the
 * row styling and the bar action. That action starts save, which awaits send and then closes the
 * page or offers saving again.
 */
#include "ui/widget/reorder/sort_page.h"

#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page_parts.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

// Builds only the bar and the placeholder. The subclass hooks are pure virtual and can't be called
// from here, so the rows wait for load().
SortPage::SortPage(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    _bar = new ZVAppBar({.closeIcon = _o.inDialog ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                         .title = _o.title,
                         .tapScrollToTop = _o.tapScrollToTop});
    _col->addWidget(_bar);
    if (_o.loadDelayMs > 0) {
        _placeholder = new LazyLoadEmptyPage;
        _col->addWidget(_placeholder, 1);
    }
    if (_o.inDialog) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
}

void SortPage::onStart() {
    QPointer<SortPage> self(this);
    // Even a delay of 0 goes through the event loop, so load() never runs inside onStart.
    QTimer::singleShot(std::max(0, _o.loadDelayMs), this, [self] {
        if (self) self->load();
    });
}

void SortPage::load() {
    _keys = loadKeys();
    _saved = _keys;
    _loaded = true;
    if (_placeholder) {
        _placeholder->deleteLater();
        _placeholder = nullptr;
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    col->addWidget(new SortTipsWidget);
    // The list builds its rows in its constructor, so buildRow runs while _view is still null and
    // must not rely on listView().
    _view = new ReorderableListView({.keys = _keys,
                                     .itemBuilder = [this](const QString& key) { return buildRow(key); },
                                     .onReorder = [this](int, int, const QStringList& o) { onReorder(o); }});
    _view->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    col->addWidget(_view, 1);
    _col->addWidget(body, 1);
    sort_page_parts::styleRows(_view);
    updateActions();
    focusList();
}

// The page opens on its list: the first row's control takes the focus the page holds (its own,
// or the back arrow's as it opened).
void SortPage::focusList() {
    if (!_view || _keys.isEmpty()) return;
    QWidget* focused = QApplication::focusWidget();
    // Focus that has already gone to another widget is not taken away.
    if (focused && focused != this && !_bar->isAncestorOf(focused)) return;
    QWidget* row = _view->rowOf(_keys.first());
    if (!row) return;
    QList<QWidget*> candidates{row};
    candidates += row->findChildren<QWidget*>();
    for (QWidget* w : candidates) {
        // The first enabled widget that Tab can reach wins, the row itself before its children.
        // One with a focus proxy is passed over, since focus would go elsewhere.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            _view->ensureWidgetVisible(w);
            return;
        }
    }
}

void SortPage::onReorder(const QStringList& order) {
    if (order.size() != _keys.size()) return;
    // Once set, the flag survives later moves, even one back to the loaded order; only a
    // successful save recomputes it.
    _changed = _changed || order != _keys;
    _keys = order;
    sort_page_parts::styleRows(_view);
    updateActions();
}

void SortPage::updateActions() {
    _bar->setActions(
        sort_page_parts::saveActions(this, _changed, _saving, [this] { detach(this->save(), _o.taskName); }));
}

QCoro::Task<void> SortPage::save() {
    if (_saving) co_return;
    // The page may be destroyed while the request runs, so no member is touched after the await
    // until this pointer is checked.
    QPointer<SortPage> self(this);
    _saving = true;
    updateActions();
    // Rows can still be moved during the request. The copy records what was really sent, and
    // comparing _keys with it afterwards tells whether newer changes remain.
    const QStringList sent = _keys;
    const bool ok = co_await send(sent);
    if (!self) co_return;
    _saving = false;
    if (ok) {
        _saved = sent;
        _changed = _keys != _saved;
        if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
        co_return;
    }
    // _changed was left set, so the update below swaps the spinner for Save again.
    if (!_o.refusedText.isEmpty()) Toast::show(this, _o.refusedText);
    updateActions();
}
