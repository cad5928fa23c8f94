#pragma once

#include "core/sync/pull/base_sync_pull.h"

#include <nlohmann/json.hpp>

#include <functional>

// The paged bill pull: every bill changed or deleted on the server since each book's last pull.
// Each page is stored while the next one is on its way; the books' pull times ("syncbook_times_v3", the
// key "-1" holding the overall time in seconds) are saved at the end of a run that did not fail.
class DataSyncPullImpl : public BaseSyncPull {
public:
    using Json = nlohmann::ordered_json;
    // Waits between the pages of a first pull; tests replace it to record the pauses.
    using Pause = std::function<QCoro::Task<void>(int ms)>;

    static constexpr int kMaxRequests = 200;
    static inline const char* const kTimesKey = "syncbook_times_v3";

    DataSyncPullImpl();

    using BaseSyncPull::start;
    QCoro::Task<PullResult> start();

    qint64 getLastSyncTimeInSec();
    void deleteBook(qint64 bookId);
    // Forgets the pull times; false when that could not be saved.
    bool reset();

    void setPause(Pause pause) { _pause = std::move(pause); }
    // 100 ms plus 0 to 149 ms.
    static int nextPauseMs();

protected:
    QCoro::Task<PullResult> doSync(SyncRun run) override;
    const char* failureLogPrefix() const override { return "=======同步错误"; }

private:
    static Json _getBookLastSyncTimes();
    void _saveLastPullTimes(const Json& newTimes);

    qint64 _lastSyncTimeInSec = -1;
    QString _timeOfUser; // whose overall time _lastSyncTimeInSec is
    Pause _pause;
};
