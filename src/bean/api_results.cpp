/*
 * Reads three small server answers from parsed JSON. Each reader first lets refuseDeep turn the
 * input away, then makes sure it holds an object, and only then looks up keys. The delete check
 * falls back to zero counts, while the other two give none when their one required key is missing
 * or of the wrong type.
 */
#include "bean/api_results.h"

namespace api_results_impl {

// A missing key and a value that tryInt cannot read both end as 0, so a caller cannot tell them
// from a real count of 0.
int countOf(const Json& map, const char* key) {
    const Json* v = json_utils::find(map, key);
    qint64 n = 0;
    if (v && json_utils::tryInt(*v, n)) return int(n);
    return 0;
}

} // namespace api_results_impl

DeleteCategoryCheckResult DeleteCategoryCheckResult::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "delete category check result")) return {};
    DeleteCategoryCheckResult r;
    if (!map.is_object()) return r;
    r.count = api_results_impl::countOf(map, "count");
    r.other = api_results_impl::countOf(map, "other");
    return r;
}

std::optional<ImportPlatform> ImportPlatform::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "import platform")) return std::nullopt;
    if (!map.is_object()) return std::nullopt;
    const Json* id = json_utils::find(map, "id");
    // No conversion is tried here: a text "7" or a float 7.0 refuses the whole platform, whereas a
    // bad name or icon only leaves that field at its default.
    if (!id || !id->is_number_integer()) return std::nullopt;
    ImportPlatform p;
    p.id = id->get<qint64>();
    const Json* name = json_utils::find(map, "name");
    if (name && name->is_string()) p.name = json_utils::qstr(name->get<std::string>());
    const Json* icon = json_utils::find(map, "icon");
    if (icon && icon->is_string()) p.icon = json_utils::qstr(icon->get<std::string>());
    return p;
}

std::optional<ShortcutsInitResult> ShortcutsInitResult::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "shortcuts init result")) return std::nullopt;
    if (!map.is_object()) return std::nullopt;
    const Json* url = json_utils::find(map, "url");
    if (!url || !url->is_string()) return std::nullopt;
    ShortcutsInitResult r;
    r.url = json_utils::qstr(url->get<std::string>());
    const Json* start = json_utils::find(map, "startAt");
    qint64 n = 0;
    // Read into a separate variable so that a failed tryInt leaves startAt unset instead of 0.
    if (start && json_utils::tryInt(*start, n)) r.startAt = n;
    return r;
}
