/*
 * Pulls the tags changed since the user's stored time in one request, stores them, and only then
 * moves that time forward. A failed request or store returns before the time is saved, so the next
 * pull asks from the same point again.
 */
#include "core/sync/pull/tags_sync_pull_impl.h"

#include "core/network/abs_request.h"
#include "core/network/parser/tag_sync_result_parser.h"
#include "database/db_provider.h"
#include "database/tag_dao.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>

namespace tags_sync_pull_impl {
Q_LOGGING_CATEGORY(lcTags, "zelvo.sync")
} // namespace tags_sync_pull_impl

using namespace tags_sync_pull_impl;

QCoro::Task<PullResult> TagsSyncPullImpl::start() { return start(SyncRun::current()); }

QCoro::Task<PullResult> TagsSyncPullImpl::doSync(SyncRun run) {
    const qint64 since = KV::getUserInt(kTimeKey).value_or(0);
    // Taken before sending: a tag changed while the request is out comes with the next pull.
    const qint64 sentAt = Clock::nowMs();
    CommonRequest r("tag", "syncall");
    r.userId(run.userId).param("lasttime", since).setSilent(true);
    r.withParser(std::make_shared<TagSyncResultParser>());
    const APIResult answer = co_await r.post();
    if (!answer.isSuccess()) {
        qCWarning(lcTags) << "======标签同步失败 " << answer.ec;
        co_return PullResult::fail();
    }
    const TagsSyncResult result = answer.dataAs<TagsSyncResult>().value_or(TagsSyncResult{});
    try {
        saveSyncResult(result);
    } catch (const std::exception& e) {
        qCWarning(lcTags).noquote() << "======标签同步失败 " << e.what();
        co_return PullResult::fail();
    }
    // Without a saved time, the next pull asks for the same span again and receives these tags
    // once more.
    if (run.isCurrent()) {
        KV::saveUserInt(kTimeKey, sentAt);
    } else {
        qCInfo(lcTags) << "sync: a stopped tag pull keeps its tags but saves no time";
    }
    // Counts deletions as well: 2 updated and 1 deleted tag give 3.
    co_return PullResult::success(int(result.update.size() + result.deletes.size()));
}

bool TagsSyncPullImpl::saveSyncResult(const TagsSyncResult& result) {
    zdb::Database& d = DBProvider::db().database();
    // Deletions and updates share one transaction, so they are committed together. Deletions go
    // first, so a tag named in both lists ends up saved.
    zdb::Transaction tx(d);
    TagDao dao;
    if (!result.deletes.isEmpty()) {
        QVariantList ids;
        for (const QString& id : result.deletes)
            ids << id;
        dao.deleteByIds(ids);
    }
    if (!result.update.isEmpty()) dao.saveAll(result.update);
    tx.commit();
    return true;
}
