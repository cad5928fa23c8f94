/*
 * Builds the set of changes for a selection of bills and posts it, or posts the deletion of the
 * selection. buildChanges runs first, and its result goes into modify, which sends it as "values"
 * next to the bill ids.
 */
#include "core/network/api/bill_batch_api.h"

#include "core/network/abs_request.h"

using Json = nlohmann::ordered_json;

// A key appears only for a field that is set, so Changes with nothing set gives {}. A remark set
// to empty text still goes out as "", and empty tags as [].
Json BillBatchAPI::buildChanges(const Changes& c) {
    Json m = Json::object();
    if (c.category)
        m["category"] = *c.category;
    else if (c.book)
        m["book"] = *c.book;
    if (c.remark) m["remark"] = c.remark->toStdString();
    if (c.time) m["time"] = *c.time;
    if (c.tags) {
        Json list = Json::array();
        for (const QString& t : *c.tags)
            list.push_back(t.toStdString());
        m["tags"] = list;
    }
    if (c.flag) m["flag"] = *c.flag;
    return m;
}

QCoro::Task<APIResult> BillBatchAPI::modify(const QString& uid, const QList<qint64>& billIds, const Json& changes) {
    return CommonRequest("billbatch", "modify").userId(uid).param("billIds", billIds).param("values", changes).post();
}

QCoro::Task<APIResult> BillBatchAPI::deleteBills(const QString& uid, const QList<qint64>& billIds) {
    return CommonRequest("billbatch", "delete").userId(uid).param("billIds", billIds).post();
}
