/*
 * Reads the changed and deleted tags of a tag pull. Absent or null data gives an empty result, and
 * a wrong shape throws ParseError.
 */
#include "core/network/parser/tag_sync_result_parser.h"

TagsSyncResult TagsSyncResult::fromJson(const nlohmann::ordered_json* data) {
    TagsSyncResult r;
    if (!data || data->is_null()) return r;
    if (!data->is_object()) throw ParseError("the tag answer is not an object");
    // Only the type is checked; the value is not kept in the result.
    if (auto it = data->find("hasmore"); it != data->end() && !it->is_null() && !it->is_boolean())
        throw ParseError("\"hasmore\" is not a truth value");
    if (auto it = data->find("update"); it != data->end() && !it->is_null()) {
        if (!it->is_array()) throw ParseError("\"update\" is not a list");
        for (const auto& e : *it) {
            if (std::optional<Tag> t = Tag::fromJson(e)) r.update << std::move(*t);
        }
    }
    if (auto it = data->find("delete"); it != data->end() && !it->is_null()) {
        if (!it->is_array()) throw ParseError("\"delete\" is not a list");
        for (const auto& e : *it) {
            // Tag ids are text here: "15" is taken, 15 fails the whole answer, whereas an
            // unreadable tag in "update" is just skipped.
            if (!e.is_string()) throw ParseError("\"delete\" holds an id that is no text");
            r.deletes << QString::fromStdString(e.get<std::string>());
        }
    }
    return r;
}
