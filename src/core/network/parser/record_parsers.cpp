/*
 * Turns the data part of server answers into records, mostly by handing JSON objects to each
 * record's own fromJson. The parsers differ in how they treat bad input: those that go through
 * requireData or mustRead throw ParseError when there is no data object, while others return none
 * or pass a JSON null on to the reader. Optional parts go through member and then readOrNone, so a
 * missing key, a null and a value of the wrong type all end as none.
 */
#include "core/network/parser/record_parsers.h"

namespace record_parsers_impl {

using Json = nlohmann::ordered_json;

// The pointer leads into data and is valid only as long as data is. A key that holds null gives a
// pointer to that null, not nullptr, so callers still have to check the type.
const Json* member(const Json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

template <class T>
std::optional<T> readOrNone(const Json* v) {
    // The type check comes first, so T's reader is called with objects only; a null, a number or a
    // list gives none without reaching it.
    if (!v || !v->is_object()) return std::nullopt;
    return T::fromJson(*v);
}

// A record the answer must hold: a failure when missing or unreadable.
template <class T>
T mustRead(const Json* data, const char* what) {
    // Throws before the reader runs, so the "no readable" message below is left for an object that
    // is there but that T rejects.
    const Json& d = requireData(data);
    std::optional<T> r = T::fromJson(d);
    if (!r) throw ParseError(std::string("the answer holds no readable ") + what);
    return *r;
}

} // namespace record_parsers_impl

const nlohmann::ordered_json& requireData(const nlohmann::ordered_json* data) {
    using namespace record_parsers_impl;
    if (!data || !data->is_object()) throw ParseError("the answer has no data");
    return *data;
}

std::optional<QList<Bill>> readBillList(const nlohmann::ordered_json& data, const char* key) {
    using namespace record_parsers_impl;
    const Json* v = member(data, key);
    // Callers can tell none (no key, or null) from an empty list. Data that is not an object also
    // ends here, since member finds nothing in it.
    if (!v || v->is_null()) return std::nullopt;
    return AbsParser<QList<Bill>>::parseList<Bill>(v, [](const Json& e) { return Bill::fromJson(e); });
}

std::optional<Tag> TagParser::parse(const Json* data) { return record_parsers_impl::mustRead<Tag>(data, "tag"); }

std::optional<TagGroup> TagGroupParser::parse(const Json* data) {
    return record_parsers_impl::mustRead<TagGroup>(data, "tag group");
}

std::optional<Category> CategoryParser::parse(const Json* data) {
    return record_parsers_impl::mustRead<Category>(data, "category");
}

std::optional<QVariantList> AssetParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    // Only absent or null data gives none. Data of another wrong type, such as a number, passes
    // this test, but member finds no keys in it, so the result is two empty lists.
    if (!data || data->is_null()) return std::nullopt;
    QList<Asset> assets;
    QList<AssetGroup> groups;
    if (const Json* list = member(*data, "list"); list && list->is_array()) {
        for (const Json& e : *list) {
            if (auto a = readOrNone<Asset>(&e)) assets.append(std::move(*a));
        }
    }
    if (const Json* list = member(*data, "groups"); list && list->is_array()) {
        for (const Json& e : *list) {
            if (auto g = readOrNone<AssetGroup>(&e)) groups.append(std::move(*g));
        }
    }
    // The order is fixed: assets at index 0, groups at index 1. A receiver has to unpack them by
    // position and with exactly these list types, or QVariant's conversion yields an empty value.
    return QVariantList{QVariant::fromValue(assets), QVariant::fromValue(groups)};
}

std::optional<SubmitAssetWrapper> SubmitAssetParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    const Json& d = requireData(data);
    SubmitAssetWrapper w;
    // Both parts are optional here: an answer whose "asset" is missing or unreadable still gives a
    // wrapper, with that field unset.
    w.asset = readOrNone<Asset>(member(d, "asset"));
    w.bindBill = readOrNone<Bill>(member(d, "bill"));
    return w;
}

std::optional<AssetDeleteCheck> AssetDeleteCheckParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    // A default Json is a JSON null, so for an answer without data the record's reader decides on
    // the result instead of this parser failing.
    return AssetDeleteCheck::fromJson(data ? *data : Json());
}

std::optional<HomeActivity> HomeActivityParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    return HomeActivity::fromJson(data ? *data : Json());
}

std::optional<ImportPack> ImportPackParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    const Json& d = requireData(data);
    std::optional<ImportPack> p = readOrNone<ImportPack>(member(d, "pack"));
    if (!p) throw ParseError("the answer holds no readable import pack");
    return p;
}

std::optional<ImportResult> ImportResultParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    const Json& d = requireData(data);
    ImportResult r;
    if (const Json* cates = member(d, "cates"); cates && cates->is_array()) {
        for (const Json& e : *cates) {
            // An entry without "id" is passed over before Category's reader sees it: {"name": "x"}
            // is dropped, {"id": 5, "name": "x"} goes on to the reader.
            if (!e.is_object() || e.empty() || !e.contains("id")) continue;
            if (auto c = Category::fromJson(e)) r.cates.append(std::move(*c));
        }
    }
    return r;
}

std::optional<BaoxiaoResult> BaoxiaoResultParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    if (!data || !data->is_object()) return std::nullopt;
    BaoxiaoResult r;
    r.asset = readOrNone<Asset>(member(*data, "asset"));
    // The difference between no "bills" and an empty list is given up here: both become an empty
    // list.
    r.bills = readBillList(*data, "bills").value_or(QList<Bill>());
    return r;
}

std::optional<DeleteCategoryCheckResult> DeleteCategoryCheckResultParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    return DeleteCategoryCheckResult::fromJson(requireData(data));
}

std::optional<SavingPlan> SavingPlanParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    // Data that is not an object means no result here, not a failure as with requireData.
    if (!data || !data->is_object()) return std::nullopt;
    return SavingPlan::fromJson(*data);
}

std::optional<SavingPlanDepositResult> SavingPlanDepositParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    if (!data || !data->is_object()) return std::nullopt;
    // The reader reports bad input with BeanError. It is turned into the ParseError that the other
    // parsers throw, with the reader's text kept, so callers have one kind of format failure to
    // handle.
    try {
        return SavingPlanDepositResult::parseFromJson(*data);
    } catch (const BeanError& e) {
        throw ParseError(std::string("the deposit cannot be read: ") + e.what());
    }
}

std::optional<ShortcutsInitResult> ShortcutsInitResultParser::parse(const Json* data) {
    using namespace record_parsers_impl;
    // Only a null pointer stops here; a JSON null is still handed to the reader.
    if (!data) return std::nullopt;
    return ShortcutsInitResult::fromJson(*data);
}
