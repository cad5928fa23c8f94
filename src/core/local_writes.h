#pragma once

#include "core/network/api_result.h"
#include "utils/log_categories.h"

#include <QtCore/QtGlobal>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Counts the local writes of one kind of rows. A whole list the server sent is older than a write
// counted while it was on its way, and storing it in place of the rows would undo that write.
class LocalWrites {
public:
    void count() { ++_n; }
    quint64 value() const { return _n; }

private:
    quint64 _n = 0;
};

namespace local_writes {

constexpr int kAttempts = 3;

using Ask = std::function<QCoro::Task<APIResult>(int attempt)>;

// Asks ask(attempt) (attempt 1, 2, ...) again while a write is counted during its answer, at most
// kAttempts times. The first answer no write crossed comes back, a failed answer at once;
// nullopt when every answer crossed a write (nothing may be stored then). The caller keeps ask
// alive until the answer.
inline QCoro::Task<std::optional<APIResult>> askUncrossed(const LocalWrites& writes, const Ask& ask) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const quint64 before = writes.value();
        APIResult result = co_await ask(attempt);
        if (!result.isSuccess() || writes.value() == before) co_return result;
    }
    qCInfo(lcNet) << "a whole list kept crossing local writes; the stored rows are kept";
    co_return std::nullopt;
}

} // namespace local_writes
