/*
 * Checks, pushes and deletes a selection of bills, and writes exported images into a ZIP archive.
 * A delete first pushes the bills still waiting, then asks the server, and touches the local rows
 * after the server has agreed, so a refusal leaves this device unchanged. The checks return a text
 * to show or nothing, and the coroutines return an outcome with an optional text. libzip is
 * reached through function pointers loaded at first use, so the rest works without the library.
 */
#include "core/bills/bill_batch_operations.h"

#include "bean/bean_env.h"
#include "core/bills/ledger.h"
#include "core/network/api/bill_batch_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/lazy_library.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <zip.h>

namespace bill_batch_operations_impl {

bool isDebtBill(const Bill& b) { return b.type == 4 || b.type == 9 || b.type == 10 || b.type == 11; }

// Ids of the stored bills among the entries (pack rows are display-only).
QList<qint64> storedIds(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        if (b.type != Bill::BaoxiaoPack && b.id > 0) out << b.id;
    return out;
}

// Reads the status from the database because the Bill objects in hand are copies that a push does
// not update. Ids without a stored row do not count as waiting.
int waitingCount(const QList<qint64>& ids) {
    int n = 0;
    const QHash<qint64, zdb::Row> rows = BillDao().rawRowsOf(ids);
    for (const zdb::Row& row : rows) {
        const auto it = row.find("status");
        if (it != row.end() && it->is_number_integer() && it->get<int>() != Bill::Synced) ++n;
    }
    return n;
}

// libzip, from the library opened at the first archive written.
struct Zip {
    // decltype takes each pointer's type from the prototype in zip.h, so a call with wrong
    // arguments fails to compile even though the symbol is looked up at run time.
    decltype(&zip_open) open = nullptr;
    decltype(&zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&zip_error_strerror) errorText = nullptr;
    decltype(&zip_error_fini) errorFini = nullptr;
    decltype(&zip_source_file) sourceFile = nullptr;
    decltype(&zip_source_free) sourceFree = nullptr;
    decltype(&zip_file_add) fileAdd = nullptr;
    decltype(&zip_strerror) archiveError = nullptr;
    decltype(&zip_close) close = nullptr;
    decltype(&zip_discard) discard = nullptr;
    bool loaded = false;
};

const Zip& zipLibrary() {
    static const Zip z = [] {
        Zip l;
        void* lib = lazy_library::open(ZELVO_LIBZIP_SONAME, "ZIP archives");
        using lazy_library::bind;
        // The chain stops at the first symbol that cannot be bound, so loaded is true when all ten
        // pointers are set. It must be tested before any of them is called; the result, good or
        // bad, stays for the run.
        l.loaded = bind(lib, "zip_open", l.open) && bind(lib, "zip_error_init_with_code", l.errorInitWithCode) &&
                   bind(lib, "zip_error_strerror", l.errorText) && bind(lib, "zip_error_fini", l.errorFini) &&
                   bind(lib, "zip_source_file", l.sourceFile) && bind(lib, "zip_source_free", l.sourceFree) &&
                   bind(lib, "zip_file_add", l.fileAdd) && bind(lib, "zip_strerror", l.archiveError) &&
                   bind(lib, "zip_close", l.close) && bind(lib, "zip_discard", l.discard);
        return l;
    }();
    return z;
}

// Frees the handle without writing, then removes whatever file is at the path, so a failed export
// leaves no archive behind. The handle must not be used afterwards, so error texts are read before
// this call.
void zipDiscard(zip_t* archive, const QString& path) {
    zipLibrary().discard(archive);
    QFile::remove(path);
}

} // namespace bill_batch_operations_impl

namespace bill_batch_operations {

using bill_batch_operations_impl::isDebtBill;

// An empty result means the change is allowed. One bill of another user refuses the whole
// selection.
std::optional<QString> modifyRefusal(const QList<Bill>& bills) {
    if (!BeanEnv::isSignedIn()) return S::of().login_check_not();
    if (bills.isEmpty()) return S::of().batch_select_to_modify();
    for (const Bill& b : bills)
        if (Bill::isOtherUserBill(&b)) return S::of().batch_cannot_modify_others();
    return std::nullopt;
}

DeleteCheck checkDelete(const QList<Bill>& bills) {
    DeleteCheck c;
    if (!BeanEnv::isSignedIn()) {
        c.refusal = S::of().login_check_not();
        return c;
    }
    if (bills.isEmpty()) {
        c.refusal = S::of().batch_select_to_delete();
        return c;
    }
    for (const Bill& b : bills) {
        if (Bill::isOtherUserBill(&b)) {
            c.refusal = S::of().batch_cannot_delete_others();
            return c;
        }
        if (isDebtBill(b)) {
            c.refusal = S::of().batch_cannot_delete_debt();
            return c;
        }
        // The counts feed the confirmation question. An old-style refund counts as one and
        // otherwise the linked refunds are counted, so one bill of the first kind and one with
        // three linked refunds give 4.
        if (b.hasBaoxiaoedOld() || b.hasBaoxiaoEdV2()) c.reimbursements += b.extra->getBaoxiaoEDCount();
        if (b.hasRefunded())
            c.refunds += b.extra->hasOldRefund() ? 1 : (b.extra->rfds ? int(b.extra->rfds->size()) : 0);
    }
    return c;
}

QString deleteQuestion(const DeleteCheck& check) {
    return ComposedTexts::batchDeleteQuestion(check.reimbursements, check.refunds);
}

QList<qint64> idsOf(const QList<Bill>& bills) {
    QList<qint64> out;
    out.reserve(bills.size());
    for (const Bill& b : bills)
        out << b.id;
    return out;
}

// Gathers the refund and reimbursement records linked to the bills, each id once and in the order
// first met. Links to 5 and 7 on one bill and to 7 and 0 on another give 5 and 7.
QList<qint64> linkedRecordIds(const QList<Bill>& bills) {
    QList<qint64> out;
    QSet<qint64> seen;
    auto add = [&](const std::optional<IdAmountMap>& map) {
        if (!map) return;
        for (const auto& [id, amount] : *map) {
            Q_UNUSED(amount);
            if (id > 0 && !seen.contains(id)) {
                seen.insert(id);
                out << id;
            }
        }
    };
    for (const Bill& b : bills) {
        if (!b.extra) continue;
        add(b.extra->rfds);
        add(b.extra->bxs);
    }
    return out;
}

QStringList imageKeysOf(const QList<Bill>& bills) {
    QStringList out;
    for (const Bill& b : bills) {
        if (!b.images) continue;
        for (const QString& key : *b.images)
            if (!key.isEmpty()) out << key;
    }
    return out;
}

QString folderImageName(const QDate& day, int index, qint64 secs) {
    return QStringLiteral("Zelvo_%1_%2-%3.jpg").arg(day.toString(QStringLiteral("yyyy-MM-dd"))).arg(index).arg(secs);
}

QString zipEntryName(const QDate& day, int number) {
    return QStringLiteral("Zelvo_%1_%2.jpg").arg(day.toString(QStringLiteral("yyyy-MM-dd"))).arg(number);
}

QString zipArchiveName(qint64 secs) { return QStringLiteral("Zelvo-批量导出图片-%1.zip").arg(secs); }

// Each entry takes the bare name of its source file, so two files with the same name in different
// folders share one entry and the later one replaces the earlier. On failure the reason goes to
// error, which may be null.
bool writeZip(const QString& zipPath, const QStringList& files, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const bill_batch_operations_impl::Zip& zip = bill_batch_operations_impl::zipLibrary();
    if (!zip.loaded) return fail(QStringLiteral("ZIP archives cannot be written: libzip is missing"));
    int code = 0;
    const QByteArray path = QFile::encodeName(zipPath);
    zip_t* archive = zip.open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip.errorInitWithCode(&e, code);
        const QString why = QString::fromUtf8(zip.errorText(&e));
        zip.errorFini(&e);
        return fail(why);
    }
    for (const QString& file : files) {
        const QByteArray source = QFile::encodeName(file);
        // Start 0 and length -1 mean the whole file. libzip reads it when the archive is closed,
        // so the source files must stay in place until this function returns.
        zip_source_t* src = zip.sourceFile(archive, source.constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        if (!src || zip.fileAdd(archive, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A successful add hands the source over to the archive; after a failed one it still
            // belongs to this code and has to be freed here.
            if (src) zip.sourceFree(src);
            const QString why = QString::fromUtf8(zip.archiveError(archive));
            bill_batch_operations_impl::zipDiscard(archive, zipPath);
            return fail(why);
        }
    }
    // The archive is written at this point. A failed close leaves the handle open, hence the
    // discard.
    if (zip.close(archive) != 0) {
        const QString why = QString::fromUtf8(zip.archiveError(archive));
        bill_batch_operations_impl::zipDiscard(archive, zipPath);
        return fail(why);
    }
    // libzip writes no file for an archive without entries, so an empty list of files ends here
    // although the close succeeded.
    if (!QFileInfo::exists(zipPath)) return fail(QStringLiteral("no archive written"));
    return true;
}

QCoro::Task<bool> pushWaitingBills() {
    DataSyncerV2& syncer = dataSyncerV2();
    int waits = 0;
    // One push sends a bounded number of batches: more runs follow while each one is accepted.
    for (int runs = 0; runs < kMaxPushRuns; ++runs) {
        if (co_await syncer.startPush()) co_return true;
        // Not accepted yet not failed means that more batches remain, so another run starts.
        if (!syncer.lastPushFailed()) continue;
        // A failure while the syncer is busy is taken as another run being in the way: its end is
        // awaited up to two times, and the third such failure gives up. Waiting uses up runs as
        // well.
        if (!syncer.syncing() || ++waits >= 3) co_return false;
        co_await qCoro(&syncer, &DataSyncerV2::runEnded);
    }
    co_return false;
}

// Pushes everything that waits, not just the selection, but does so only if a selected bill is
// waiting.
QCoro::Task<Outcome> pushWaitingOf(QList<Bill> bills) {
    using namespace bill_batch_operations_impl;
    const QList<qint64> ids = storedIds(bills);
    if (ids.isEmpty() || waitingCount(ids) == 0) co_return Outcome{};
    const bool pushed = co_await pushWaitingBills();
    // A push that reports success can still leave a selected row unsynced, so the rows are counted
    // again.
    if (!pushed || waitingCount(ids) > 0) {
        qCWarning(lcSync) << "batch: waiting bills of the selection could not be pushed first";
        co_return Outcome{Outcome::Kind::Failed, S::of().batch_push_failed()};
    }
    co_return Outcome{};
}

QCoro::Task<Outcome> deleteBills(QList<Bill> bills) {
    Outcome pushed = co_await pushWaitingOf(bills);
    if (!pushed.done()) co_return pushed;
    const QList<qint64> ids = idsOf(bills);
    const APIResult result = co_await BillBatchAPI().deleteBills(BeanEnv::loginUserId(), ids);
    // The refusal carries no text of its own, and no local row has been touched yet.
    if (!result.isSuccess()) co_return Outcome{Outcome::Kind::Refused, {}};

    // Ids of zero or below have no row to erase here, though they were part of the request.
    QList<qint64> local;
    for (qint64 id : ids)
        if (id > 0) local << id;
    local << linkedRecordIds(bills);
    Outcome out;
    try {
        // The server moved its accounts with the delete; the asset list reloads them from there.
        ledger::Write()
            .eraseAsIs(local)
            .afterCommit([] { send(events::assetRefreshForce); })
            .refreshLists()
            .batchDeleted()
            .push(false)
            .commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "batch delete: the local rows could not be deleted:" << e.what();
        out = {Outcome::Kind::Failed, QString::fromUtf8(e.what())};
        // Nothing changed here; the server's accounts did, and a sync brings its bills back in line.
        send(events::assetRefreshForce);
        // The lambda captures nothing, which matters because its closure is gone after this
        // statement while the coroutine may still be running.
        detach([]() -> QCoro::Task<void> { co_await dataSyncerV2().startSync(); }(),
               QStringLiteral("batch delete sync"));
    }
    co_return out;
}

} // namespace bill_batch_operations
