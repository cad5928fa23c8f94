#pragma once

#include <QtCore/QString>

// The refresh gates of the program. A gate is a settings key holding the time of the last
// successful refresh; the server is asked again only once the gate's interval has passed
// (the longer peak interval in a network peak period). Owners open a gate with gateOpen before
// asking the server and stamp it with gateStamp only when the server answered with success.
// Keys that carry a part (a book id, a list code) pass it as the suffix:
//   if (gateOpen(gates::categories, bookId + "_" + type)) { ... gateStamp(gates::categories, ...); }
struct RefreshGate {
    const char* key;       // settings key, or the start of it when a suffix follows
    qint64 intervalMs;     // 0: the owner gives the interval (gateOpenWithin)
    qint64 peakIntervalMs; // the interval in a network peak period
    bool perUser = true;   // false: one key shared by every user of the device

    constexpr qint64 interval(bool peak) const { return peak ? peakIntervalMs : intervalMs; }
};

namespace gates {

// Gate whose interval is the same in and out of a peak period.
constexpr RefreshGate plain(const char* key, qint64 intervalMs, bool perUser = true) {
    return {key, intervalMs, intervalMs, perUser};
}

inline constexpr RefreshGate clientConfigs = plain("time_refresh_client_configs", 14'400'000);
// Interval set by the remote configuration document itself.
inline constexpr RefreshGate remoteConfig = plain("configkit_upgrade_time", 0, false);
inline constexpr RefreshGate currencies = plain("currency_list_refresh", 1'800'000);
// Suffix: the list code (1 shown, 0 hidden). A request for all books stamps both.
inline constexpr RefreshGate bookList = plain("book_refresh_", 43'200'000);
inline constexpr RefreshGate bookCovers = plain("book_cover_refreshv2", 86'400'000);
inline constexpr RefreshGate bookTypes = plain("book_type_refresh", 7'200'000);
// Suffix: book id + "_" + category type.
inline constexpr RefreshGate categories = plain("refresh_cate_", 86'400'000);
inline constexpr RefreshGate categoryIcons = plain("time_last_refresh_cate_icons", 7'200'000);
// Suffix: none for the asset list, "_" + list code for the hidden assets.
inline constexpr RefreshGate assets = plain("time_last_refresh_asset", 43'200'000);
// A return to the asset list after the program was away longer than this asks the server again.
inline constexpr qint64 assetListResumeRefreshMs = 3'600'000;
inline constexpr RefreshGate banks = plain("time_last_refresh_banks6", 43'200'000);
inline constexpr RefreshGate assetTypes = plain("time_refresh_assettypev3", 43'200'000);
// Suffix: "_" + asset sub type + "_" + status.
inline constexpr RefreshGate debtLoans = plain("last_refresh_debtloan_home", 7'200'000);
inline constexpr RefreshGate cardList = plain("last_refresh_cardlist", 7'200'000);
inline constexpr RefreshGate assetSnapshots = {"asset_snap_ref", 7'200'000, 21'600'000};
inline constexpr RefreshGate assetGroups = plain("AssetGroupListRefresh", 3'600'000);
inline constexpr RefreshGate tags = plain("tags_refresh_time7", 3'600'000);
inline constexpr RefreshGate savingPlans = plain("SavingPlanListRefresh", 3'600'000);
inline constexpr RefreshGate repeatTasks = plain("repeat_ref_time_", 7'200'000);
inline constexpr RefreshGate installments = plain("installment_ref_time_", 7'200'000);
inline constexpr RefreshGate banners = plain("home_activity_refresh", 7'200'000);
// Suffix: book id + the book's period rule + "_" + the date filter's value.
inline constexpr RefreshGate budgets = {"budget_refresh_", 14'400'000, 28'800'000};
inline constexpr RefreshGate resetSync = plain("reset_sync_time", 60'000);
inline constexpr RefreshGate uploadTips = plain("show_upload_tips", 864'000'000);
// The feedback upload policy: shown again after 72 hours, on the submit page and the comment input.
inline constexpr RefreshGate feedbackUploadTips = plain("pellora_upload_tips_show", 259'200'000, false);
inline constexpr RefreshGate feedbackProjectConfig = plain("pellora_project_config_update", 7'200'000, false);

} // namespace gates

// The key as it is passed to the gate helpers: the gate's key followed by the suffix.
QString gateBaseKey(const RefreshGate& gate, const QString& suffix = {});
// The settings key as stored: for a per-user gate, the signed-in user's key of gateBaseKey.
QString gateKey(const RefreshGate& gate, const QString& suffix = {});
// The interval that holds now: the peak interval in a network peak period.
qint64 gateInterval(const RefreshGate& gate);
// True when the gate was never stamped or its interval has passed since.
bool gateOpen(const RefreshGate& gate, const QString& suffix = {});
// The same with an interval the owner gives (the remote configuration's own interval).
bool gateOpenWithin(const RefreshGate& gate, qint64 intervalMs, const QString& suffix = {});
// Stores the current time: the gate stays closed for its interval.
void gateStamp(const RefreshGate& gate, const QString& suffix = {});
// Removes the stamp: the next gateOpen is true, so the owner asks the server again.
void gateClear(const RefreshGate& gate, const QString& suffix = {});
