/*
 * Keeps the month-end line of one asset for a window of years and lets typed balances replace the
 * computed ones until they are saved or reset. A typed value goes into its entry's adjustedValue,
 * is carried through the later months, and becomes the entry's value only after the server accepts
 * it. Changes of state end in a redraw, which does nothing once the view is detached. Saving and
 * resetting shut each other out through their two flags, and both send the trend refresh event
 * when they succeed.
 */
#include "assetrecord/assetline/list/asset_line_page_presenter.h"

#include "assetrecord/assetline/asset_line_presenter.h"
#include "core/account_manager.h"
#include "core/network/api/asset_line_api.h"
#include "database/asset_snapshot_dao.h"
#include "utils/date_utils.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>

namespace asset_line_page_presenter_impl {

constexpr auto kClickHintKey = "asset_line_click";

// An empty text stands for 0; what is not a number too.
double parseMoney(const QString& text) { return Decimal::round2(ZVMoneyFormatter::string2Double(text.trimmed())); }

} // namespace asset_line_page_presenter_impl

using namespace asset_line_page_presenter_impl;

AssetLinePagePresenter::AssetLinePagePresenter(Asset asset, IAssetLineView* view)
    : _asset(std::move(asset)), _view(view) {
    std::tie(_firstYear, _lastYear) = asset_line::defaultYears();
    _clickHint = KV::getUserBool(QString::fromLatin1(kClickHintKey), {.def = true});
}

void AssetLinePagePresenter::redraw() {
    if (_view) _view->rebuild();
}

void AssetLinePagePresenter::load() {
    _line = asset_line::loadLineData(_asset, _firstYear, _lastYear);
    _loaded = true;
    redraw();
}

// Ignored in adjust mode, because load replaces the whole line and the typed values live in its
// entries.
void AssetLinePagePresenter::setYears(int first, int last) {
    if (_adjusting) return;
    _firstYear = first;
    _lastYear = last;
    load();
}

void AssetLinePagePresenter::toggleSort() {
    _newestFirst = !_newestFirst;
    redraw();
}

void AssetLinePagePresenter::hideClickHint() {
    if (!_clickHint) return;
    _clickHint = false;
    KV::saveUserBool(QString::fromLatin1(kClickHintKey), false);
    redraw();
}

void AssetLinePagePresenter::startAdjust() {
    if (_adjusting) return;
    _adjusting = true;
    redraw();
}

bool AssetLinePagePresenter::inputMoney(const SnapshotPtr& entry, const QString& text) {
    if (!entry || entry->isRealtimeValue || !_adjusting) return false;
    const double v = parseMoney(text);
    // A month already typed or carried over is compared with its adjusted value, so confirming the
    // number it has now changes nothing.
    const double current = entry->adjustedValue ? *entry->adjustedValue : entry->value;
    if (v == current) return false;
    entry->adjustedValue = v;
    // Marks the month as typed: a save sends it, and a change to an earlier month no longer
    // overwrites it.
    entry->isComputed = false;
    _changed = true;
    onAdjustValue(entry);
    redraw();
    return true;
}

// Each later computed month gets the adjusted value of the month before it plus its own flow. With
// 100 typed and flows of 20 and -5 after it, the next months become 120 and 115. A later typed
// month keeps its value and the carrying goes on from there; a stored month without an adjusted
// value ends the chain.
void AssetLinePagePresenter::onAdjustValue(const SnapshotPtr& entry) {
    if (!entry->adjustedValue) return;
    const qsizetype at = _line.indexOf(entry);
    if (at < 0) return;
    SnapshotPtr previous = entry;
    for (qsizetype i = at + 1; i < _line.size(); ++i) {
        const SnapshotPtr& e = _line[i];
        if (e->isComputed && !e->isRealtimeValue && previous->adjustedValue)
            e->adjustedValue = (Money::of(*previous->adjustedValue) + Money::of(e->diff)).value();
        previous = e;
    }
}

void AssetLinePagePresenter::clearAdjust() {
    if (!_adjusting) return;
    _adjusting = false;
    for (const SnapshotPtr& e : std::as_const(_line)) {
        if (e->adjustedValue) {
            e->adjustedValue.reset();
            e->isComputed = true;
        }
    }
    _changed = false;
    redraw();
}

QList<AssetSnapshot> AssetLinePagePresenter::typedSnapshots() const {
    QList<AssetSnapshot> out;
    for (const SnapshotPtr& e : _line) {
        // Carried months have an adjusted value too but stay computed, so only typed ones pass.
        if (!e->adjustedValue || e->isComputed) continue;
        AssetSnapshot s;
        s.assetid = e->assetid;
        s.dataid = e->dataid;
        s.time = e->time;
        s.userid = e->userid;
        s.value = *e->adjustedValue;
        s.isComputed = false;
        out.append(s);
    }
    return out;
}

bool AssetLinePagePresenter::isCreationMonth(const AssetSnapshot& entry) const {
    return date_utils::isSameMonth(entry.time, _asset.createtime);
}

QCoro::Task<bool> AssetLinePagePresenter::doSave() {
    if (_saving || _resetting) co_return false;
    const QList<AssetSnapshot> typed = typedSnapshots();
    if (typed.isEmpty()) co_return false;
    // Keeps the presenter alive while the request is awaited, as the page may close meanwhile; a
    // shared_ptr therefore has to own it.
    const auto keep = shared_from_this();
    _saving = true;
    redraw();
    const qint64 assetId = _asset.id;
    const APIResult r = co_await AssetLineAPI().submit(AccountManager::instance().getLoginUserId(), typed);
    _saving = false;
    if (!r.isSuccess()) {
        // Refused: the typed values stay, still to be saved.
        redraw();
        co_return false;
    }
    AssetSnapshotDao().saveAll(r.dataAs<QList<AssetSnapshot>>().value_or(QList<AssetSnapshot>()));
    // The saved months are stored values now, and the months after them follow them.
    for (const SnapshotPtr& e : std::as_const(_line)) {
        if (!e->adjustedValue) continue;
        e->value = *e->adjustedValue;
        e->adjustedValue.reset();
    }
    _adjusting = false;
    _changed = false;
    redraw();
    send(events::assetTrendRefresh, assetId);
    co_return true;
}

QCoro::Task<bool> AssetLinePagePresenter::doReset() {
    if (_saving || _resetting) co_return false;
    QStringList ids;
    for (const SnapshotPtr& e : std::as_const(_line)) {
        if (!e->isComputed && !e->isRealtimeValue) ids << e->dataid;
    }
    if (ids.isEmpty()) co_return false;
    const auto keep = shared_from_this();
    _resetting = true;
    redraw();
    const qint64 assetId = _asset.id;
    const APIResult r = co_await AssetLineAPI().reset(AccountManager::instance().getLoginUserId(), ids);
    // The local rows go only once the server has accepted the reset, and before load below
    // recomputes the line.
    if (r.isSuccess()) {
        const AssetSnapshotDao dao;
        for (const QString& id : ids)
            dao.remove(id);
    }
    // Cleared before load or redraw, so the view is rebuilt with the final state.
    _adjusting = false;
    _changed = false;
    _resetting = false;
    if (r.isSuccess()) {
        load();
        send(events::assetTrendRefresh, assetId);
    } else {
        redraw();
    }
    co_return r.isSuccess();
}
