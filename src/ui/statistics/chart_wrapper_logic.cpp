/*
 * Gives a statistics chart card its starting mode and series, and its switches. The mode is the
 * stored one or, while none is stored, follows from sign-in and registration time; toggling writes
 * it back for the next read. Series numbers and switch positions are mapped both ways from one
 * order.
 */
#include "ui/statistics/chart_wrapper_logic.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "generated/s.h"
#include "utils/kv.h"

#include <QtCore/QDateTime>

namespace chart_wrapper {

int defaultMode(bool signedIn, std::optional<qint64> registrationSeconds) {
    if (!signedIn) return kBars;
    const qint64 cut = QDateTime(QDate(2022, 12, 12), QTime(0, 0)).toMSecsSinceEpoch() / 1000;
    // Exactly at the cut, or with no known time, the result is lines.
    return registrationSeconds && *registrationSeconds > cut ? kBars : kLines;
}

int readMode() {
    if (const std::optional<qint64> stored = KV::getSysInt(QString::fromLatin1(kModeKey))) return int(*stored);
    AccountManager& am = AccountManager::instance();
    const bool signedIn = am.isLogin();
    return defaultMode(signedIn, signedIn && am.user() ? am.user()->time : std::nullopt);
}

int toggleMode(int mode) {
    const int next = mode == kLines ? kBars : kLines;
    KV::_setInt(QString::fromLatin1(kModeKey), next);
    return next;
}

int initialSeries(CardKind kind, double totalSpend) {
    if (kind == CardKind::Year) return -1;
    return totalSpend > 0 ? 0 : 1;
}

QList<SwitchEntry> switchEntries(CardKind kind) {
    if (kind == CardKind::Day) return {{S::of().spend(), 0}, {S::of().income(), 1}, {S::of().all(), -1}};
    return {{S::of().spend(), 0}, {S::of().income(), 1}, {S::of().balance(), -2}, {S::of().all(), -1}};
}

// Must agree with the order in switchEntries; an unknown series lands on All, at 2 for a day card
// and 3 otherwise.
int selectedIndex(CardKind kind, int series) {
    if (series == 0) return 0;
    if (series == 1) return 1;
    if (kind != CardKind::Day && series == -2) return 2;
    return kind == CardKind::Day ? 2 : 3;
}

int seriesAt(CardKind kind, int index) {
    const QList<SwitchEntry> entries = switchEntries(kind);
    return index >= 0 && index < entries.size() ? entries[index].series : -1;
}

} // namespace chart_wrapper
