/*
 * Keeps the callbacks in one static record, which the setters overwrite and the callers read. Each
 * caller tests its slot first, because invoking an empty std::function throws
 * std::bad_function_call. The two coroutine doors also copy the callback before awaiting it.
 */
#include "core/global/root_hooks.h"

#include "generated/s.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace root_hooks_impl {

struct Slots {
    RootHooks::OpenBillEntry openBillEntry;
    RootHooks::OpenBillStat openBillStat;
    RootHooks::XCallback xCallback;
    RootHooks::AutoRecord autoRecord;
    RootHooks::OpenCategoryStat openCategoryStat;
};

Slots& hookSlots() {
    static Slots s;
    return s;
}

} // namespace root_hooks_impl

using root_hooks_impl::hookSlots;

void RootHooks::setOpenBillEntry(OpenBillEntry fn) { hookSlots().openBillEntry = std::move(fn); }
void RootHooks::setOpenBillStat(OpenBillStat fn) { hookSlots().openBillStat = std::move(fn); }
void RootHooks::setXCallback(XCallback fn) { hookSlots().xCallback = std::move(fn); }
void RootHooks::setAutoRecord(AutoRecord fn) { hookSlots().autoRecord = std::move(fn); }
void RootHooks::setOpenCategoryStat(OpenCategoryStat fn) { hookSlots().openCategoryStat = std::move(fn); }

bool RootHooks::hasOpenBillEntry() { return bool(hookSlots().openBillEntry); }
bool RootHooks::hasOpenBillStat() { return bool(hookSlots().openBillStat); }

void RootHooks::openBillEntry(QObject* context, int initType) {
    if (!hookSlots().openBillEntry) {
        qCInfo(lcCore) << "bill entry not available yet";
        return;
    }
    hookSlots().openBillEntry(context, initType);
}

void RootHooks::openBillStat(QObject* context) {
    if (!hookSlots().openBillStat) {
        qCInfo(lcCore) << "statistics page not available yet";
        return;
    }
    hookSlots().openBillStat(context);
}

// Writes no log line when the slot is empty; the caller learns it from the result. True means that
// the callback was run, not that it succeeded, since it returns nothing.
bool RootHooks::openCategoryStat(QObject* context, qint64 bookId, qint64 cateId, int type) {
    if (!hookSlots().openCategoryStat) return false;
    hookSlots().openCategoryStat(context, bookId, cateId, type);
    return true;
}

QCoro::Task<void> RootHooks::processXCallback(QObject* context, const nlohmann::ordered_json& map) {
    if (!hookSlots().xCallback) {
        qCInfo(lcCore) << "x-callback links not available yet";
        co_return;
    }
    // The copy lives in this coroutine's frame, so the callable and its captures survive until the
    // awaited task ends, even if setXCallback() replaces the slot meanwhile. map is only a
    // reference, so the caller must keep it alive that long.
    auto fn = hookSlots().xCallback;
    co_await fn(context, map);
}

QCoro::Task<AutoResult> RootHooks::receiveAuto(const QString& payload) {
    if (!hookSlots().autoRecord) co_return AutoResult{false, S::of().not_support()};
    // Copied for the same reason as in processXCallback(); payload is likewise held by reference
    // across the await.
    auto fn = hookSlots().autoRecord;
    co_return co_await fn(payload);
}

void RootHooks::resetForTest() { hookSlots() = {}; }
