/*
 * Packs changed and deleted bills into one "syncall" request and has SyncResultParser read the
 * answer. Changed bills travel as full records, deleted ones by id.
 */
#include "bean/bill.h"
#include "core/network/abs_request.h"
#include "core/network/api/bill_api.h"
#include "core/network/parser/sync_result_parser.h"

QCoro::Task<APIResult> BillAPI::syncAll(const QString& uid, const QList<Bill>& changed, const QList<Bill>& deleted) {
    using Json = nlohmann::ordered_json;
    Json bills = Json::object();
    if (!changed.isEmpty()) {
        Json list = Json::array();
        for (const Bill& b : changed)
            list.push_back(b.toJson());
        // Goes in as a string that itself holds JSON, while "dellist" below is a real array.
        bills["changelist"] = list.dump();
    }
    if (!deleted.isEmpty()) {
        Json ids = Json::array();
        for (const Bill& b : deleted)
            ids.push_back(b.id);
        bills["dellist"] = ids;
    }
    CommonRequest r("bill", "syncall");
    // With both lists empty the request is still posted, holding {"bills": {}}.
    r.userId(uid).value(Json{{"bills", bills}});
    r.withParser(std::make_shared<SyncResultParser>());
    return r.post();
}
