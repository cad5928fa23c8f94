/*
 * Carries a bill import through its steps. The caller lists the platforms, submits a file by its
 * key, and then answers for the resulting pack by its id with confirmResult. Packs can also be
 * listed and deleted. Submitting and confirming use kTimeOutInSec in place of the default timeout.
 */
#include "core/network/api/import_api.h"

#include "core/network/parser/record_parsers.h"

QCoro::Task<APIResult> ImportAPI::platforms(const QString& uid) {
    CommonRequest r("import", "platforms");
    r.userId(uid);
    return r.withParser(std::make_shared<ImportPlatformListParser>()).post();
}

QCoro::Task<APIResult> ImportAPI::submit(const QString& uid, qint64 bookId, const QString& fileKey,
                                         const QString& fileName, qint64 platformId, qint64 accountId,
                                         OnRequestError onError) {
    CommonRequest r("import", "submitfile");
    r.userId(uid).bookId(bookId).value(fileKey).param("pt", platformId).param("filename", fileName);
    // Zero and negative ids count as no account, so "assetid" is left out and not sent as 0 or -1.
    if (accountId > 0) r.param("assetid", accountId);
    r.onRequestError = std::move(onError);
    return r.withParser(std::make_shared<ImportPackParser>()).post({.timeOutInSec = kTimeOutInSec});
}

QCoro::Task<APIResult> ImportAPI::confirmResult(const QString& uid, qint64 packId, bool confirm,
                                                const QString& operationId) {
    CommonRequest r("import", "confirmresult");
    // The decision is sent for false as well as true, so a refusal also reaches the server.
    r.userId(uid).value(confirm).dataId(packId).operation(operationId);
    return r.withParser(std::make_shared<ImportResultParser>()).post({.timeOutInSec = kTimeOutInSec});
}

QCoro::Task<APIResult> ImportAPI::packs(const QString& uid) {
    CommonRequest r("import", "packs");
    r.userId(uid);
    return r.withParser(std::make_shared<ImportPackListParser>()).post();
}

QCoro::Task<APIResult> ImportAPI::deletePack(const QString& uid, qint64 packId) {
    return CommonRequest("import", "deletepack").userId(uid).dataId(packId).post();
}
