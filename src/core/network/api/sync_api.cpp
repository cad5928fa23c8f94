/*
 * Asks for one page of a book's bills; the class keeps no state, so the caller supplies the whole
 * position with each call.
 */
#include "core/network/api/sync_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/sync_result_pull.h"

QCoro::Task<APIResult> SyncApi::pull(const QString& uid, qint64 bookId, const QString& lasttimes, qint64 pageOffset,
                                     const std::optional<QString>& pageSign) {
    CommonRequest r("syncv2", "pull");
    r.userId(uid).bookId(bookId).param("lasttimes", lasttimes).param("pageoffset", pageOffset);
    // Only none leaves the field out; an empty sign is still sent.
    if (pageSign) r.param("pagesign", *pageSign);
    r.withParser(std::make_shared<SyncResultPullParser>());
    return r.post();
}
