/*
 * Talks to the server about invitations and book covers and keeps local copies of the results. A
 * refused request becomes an empty optional, so callers need only test the result. Invitation text
 * is vetted by checkCode, lookUp fetches the book behind a code, and join stores that book and
 * announces it to the rest of the program. For covers, loadLocal gives the cached list,
 * needRefresh tells whether the server should be asked, and loadFromAPI replaces the cache.
 */
#include "ui/book/book_invite_logic.h"

#include "bean/home_records.h"
#include "core/account_manager.h"
#include "core/local_writes.h"
#include "core/network/api/book_api.h"
#include "core/network/api/common_api.h"
#include "core/network/object_storage/object_storage_client.h"
#include "core/sync/data_syncer_v2.h"
#include "database/book_dao.h"
#include "database/kv_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/image_host_config.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"
#include "utils/record_ids.h"
#include "utils/time_gates.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace book_invite {

QCoro::Task<std::optional<QString>> inviteCode(qint64 bookId) {
    const APIResult result = co_await BookAPI().getInviteCode(AccountManager::instance().getLoginUserId(), bookId);
    if (!result.isSuccess()) co_return std::nullopt;
    co_return result.dataAs<QString>();
}

CodeCheck checkCode(const QString& text) {
    CodeCheck c{text.trimmed(), std::nullopt};
    // Length is counted after trimming: four letters padded with six spaces are too short, eight
    // or more pass. Only length is checked; whether the code exists is for the server to say.
    if (c.code.isEmpty())
        c.error = S::of().book_invite_code_empty();
    else if (c.code.size() < kCodeLength)
        c.error = S::of().book_invite_code_short();
    return c;
}

// The code is taken by value because the coroutine can suspend at the request, after which a
// caller's temporary would be gone.
QCoro::Task<std::optional<Book>> lookUp(QString code) {
    const APIResult result = co_await BookAPI().getBookInfoByCode(AccountManager::instance().getLoginUserId(), code);
    if (!result.isSuccess()) co_return std::nullopt;
    co_return result.dataAs<Book>();
}

QCoro::Task<std::optional<Book>> join(QString code) {
    const APIResult result = co_await BookAPI().joinBookByCode(AccountManager::instance().getLoginUserId(), code);
    if (!result.isSuccess()) co_return std::nullopt;
    std::optional<Book> book = result.dataAs<Book>();
    if (!book) co_return std::nullopt;
    BookListPresenterImpl::localWrites().count();
    try {
        // The server has already accepted the join here, so a failed insert is only logged; the
        // event, the shortcuts and the sync still follow and the book is returned.
        BookDao().insertOrReplace(*book);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "join book: the book could not be stored:" << e.what();
    }
    send(events::bookRefreshLocal, {});
    ports::shortcutsBookChanged();
    // The closure dies at the end of this statement while its coroutine may still be suspended, so
    // it must capture nothing.
    detach([]() -> QCoro::Task<void> { co_await dataSyncerV2().startSync(); }(), QStringLiteral("join book sync"));
    co_return book;
}

} // namespace book_invite

namespace book_covers {

QStringList loadLocal() {
    try {
        const QList<KeyValue> rows =
            KVDao().listAll({QStringLiteral("key")}, {QString::fromLatin1(KVDao::kBookCovers)});
        // An empty result here makes needRefresh true whatever the gate says.
        if (rows.isEmpty() || !rows.first().value) return {};
        const nlohmann::ordered_json list = json_input::parse(rows.first().value->toStdString(), "book covers");
        QStringList out;
        if (!list.is_array()) return out;
        for (const auto& v : list) {
            if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
        }
        return out;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book covers: the cached list could not be read:" << e.what();
        return {};
    }
}

bool needRefresh(const QStringList& shown) { return shown.isEmpty() || gateOpen(gates::bookCovers); }

QCoro::Task<std::optional<QStringList>> loadFromAPI() {
    const APIResult result = co_await BookAPI().coverList();
    if (!result.isSuccess()) co_return std::nullopt;
    const QStringList covers = result.dataAs<QStringList>().value_or(QStringList());
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& c : covers)
        list.push_back(c.toStdString());
    KeyValue kv;
    kv.key = QString::fromLatin1(KVDao::kBookCovers);
    kv.value = QString::fromStdString(list.dump());
    try {
        KVDao().insertOrReplace(kv);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book covers: the list could not be cached:" << e.what();
    }
    // Stamped after a successful reply even if caching failed; a refusal returns earlier and
    // leaves the gate as it was, so the next check can ask again.
    gateStamp(gates::bookCovers);
    co_return covers;
}

QList<Cell> cellsOf(const QStringList& covers) {
    if (covers.isEmpty()) return {};
    // Two covers give four cells, with the first cover at index 2. The "-" keeps the blank cell's
    // text distinct from the empty one of the upload cell.
    QList<Cell> cells{{CellKind::Upload, {}}, {CellKind::Blank, QStringLiteral("-")}};
    for (const QString& c : covers)
        cells.append({CellKind::Cover, c});
    return cells;
}

QString customCoverUrl(const QString& key) { return Book::buildCoverImageUrl(key); }

QCoro::Task<std::optional<QString>> uploadCover(QString file) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult token =
        co_await CommonAPI().getUploadToken(uid, CommonAPI::CoversAndAvatars, ImageHostConfig::getLocationConfig());
    // A refused request and a success without a token both end as an empty string, so one test
    // covers them.
    const QString tok = token.isSuccess() ? token.data.value<QString>() : QString();
    if (tok.isEmpty()) co_return std::nullopt;
    ObjectStorageClient client;
    ObjectStorageClient::PutOptions o;
    o.key = functions::_generateUploadFileKey();
    o.forceSingleRequest = false;
    o.partSizeMiB = 4;
    o.retryLimit = 5;
    o.onStatus = [](const QString& st) { qCDebug(lcUi) << "cover upload:" << st; };
    o.onProgress = [](double f) { qCDebug(lcUi) << "cover upload progress" << f; };
    const ObjectStorageClient::PutResult r = co_await client.put(file, tok, o);
    if (!r.key) {
        qCWarning(lcUi) << "cover upload failed:" << r.error;
        co_return std::nullopt;
    }
    co_return customCoverUrl(*r.key);
}

} // namespace book_covers
