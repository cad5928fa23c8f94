/*
 * Reads the server's verdict on pushed bills into a SyncDataSet. parse finds the object that holds
 * the verdict, readDataSet takes its fields, and ids reads each of the four id lists. A field that
 * is missing or null stays unset, but one of the wrong type throws ParseError and so rejects the
 * whole verdict.
 */
#include "core/network/parser/sync_result_parser.h"

namespace sync_result_parser_impl {

using Json = nlohmann::ordered_json;

std::optional<QList<qint64>> ids(const Json& object, const char* key) {
    auto it = object.find(key);
    // None means that the server did not send the list, which stays distinct from a list sent
    // empty.
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    QList<qint64> out;
    for (const Json& v : *it) {
        if (v.is_number_integer()) {
            out << v.get<qint64>();
        } else if (v.is_string()) {
            // Ids may also come as decimal text: "15" gives 15, while "15a" or an empty text fails
            // the whole answer, as one lost id would otherwise go unnoticed.
            bool ok = false;
            const qint64 id = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
            if (!ok) throw ParseError(std::string("\"") + key + "\" holds an id that is no number");
            out << id;
        } else {
            throw ParseError(std::string("\"") + key + "\" holds an id that is no number");
        }
    }
    return out;
}

} // namespace sync_result_parser_impl

SyncDataSet SyncResultParser::readDataSet(const Json& object) {
    using namespace sync_result_parser_impl;
    if (!object.is_object()) throw ParseError("the verdict is not an object");
    SyncDataSet set;
    set.update_ids = ids(object, "update_ids");
    set.new_ids = ids(object, "new_ids");
    set.del_ids = ids(object, "del_ids");
    set.conf_ids = ids(object, "conf_ids");
    if (auto it = object.find("has_failed"); it != object.end() && !it->is_null()) {
        // Accepts true, false, 1 and 0. Anything else, such as 2 or the text "1", is a failure.
        if (it->is_boolean())
            set.has_failed = it->get<bool>();
        else if (it->is_number_integer() && (it->get<qint64>() == 0 || it->get<qint64>() == 1))
            set.has_failed = it->get<qint64>() == 1;
        else
            throw ParseError("\"has_failed\" is not a truth value");
    }
    return set;
}

std::optional<SyncDataAll> SyncResultParser::parse(const Json* data) {
    if (!data) return std::nullopt;
    if (!data->is_object()) throw ParseError("the answer is not an object");
    // The pointer moves down one level for each wrapper found, so {"sync_result": {"bill": V}},
    // {"bill": V} and V itself all lead to V. A wrapper key that is present but null does not fall
    // back to the outer object; it fails as not being an object.
    const Json* result = data;
    if (auto it = data->find("sync_result"); it != data->end()) result = &*it;
    if (!result->is_object()) throw ParseError("\"sync_result\" is not an object");
    const Json* bill = result;
    if (auto it = result->find("bill"); it != result->end()) bill = &*it;
    return SyncDataAll{readDataSet(*bill)};
}
