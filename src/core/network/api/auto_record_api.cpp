/*
 * Posts the "shortcuts" request for a user and has ShortcutsInitResultParser read the install data
 * from the answer.
 */
#include "core/network/api/auto_record_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

QCoro::Task<APIResult> AutoRecordAPI::getShortcutsUrl(const QString& uid) {
    CommonRequest r("autorecord", "shortcuts");
    r.userId(uid);
    return r.withParser(std::make_shared<ShortcutsInitResultParser>()).post();
}
