/*
 * Turns one pulled page into bills, categories, deleted ids and paging values.
 * SyncPullPage::fromJson does the reading and throws on a malformed page, while
 * SyncResultPullParser::parseFromJson catches that and hands it on as text in a SyncPullAnswer.
 * Single records that cannot be read are skipped, but a wrong id or paging value rejects the whole
 * page.
 */
#include "core/network/parser/sync_result_pull.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace sync_result_pull_impl {

using Json = nlohmann::ordered_json;

// A null counts as missing. The reference leads into data, so data must outlive it.
const Json& required(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) throw ParseError(std::string("the page has no \"") + key + "\"");
    return *it;
}

qint64 integer(const Json& v, const char* key) {
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_number_float()) {
        // A whole number written as a float is accepted: 12.0 converts to 12 and back unchanged,
        // while 12.5 becomes 12, compares unequal and fails.
        const double d = v.get<double>();
        if (d == double(qint64(d))) return qint64(d);
    }
    throw ParseError(std::string("\"") + key + "\" is not an integer");
}

// nullptr covers both a missing key and a null; a value of any other type than a list is an error,
// not an absent list.
const Json* optionalArray(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    return &*it;
}

} // namespace sync_result_pull_impl

SyncPullPage SyncPullPage::fromJson(const nlohmann::ordered_json& data) {
    using namespace sync_result_pull_impl;
    if (!data.is_object()) throw ParseError("the page is not an object");
    SyncPullPage page;
    if (const Json* changes = optionalArray(data, "changes")) {
        page.result.changes.reserve(qsizetype(changes->size()));
        for (const Json& e : *changes) {
            if (std::optional<Bill> b = Bill::fromJson(e)) page.result.changes << std::move(*b);
        }
    }
    // Unlike "changes" and "categories", this key has to be there even when nothing was deleted;
    // an empty list then leaves result.deletes at its initial value.
    const Json& deletes = required(data, "deletes");
    if (!deletes.is_array()) throw ParseError("\"deletes\" is not a list");
    if (!deletes.empty()) {
        QList<qint64> ids;
        ids.reserve(qsizetype(deletes.size()));
        // One bad id fails the page, where a bad bill is only skipped: a deletion dropped silently
        // would leave its record behind.
        for (const Json& id : deletes)
            ids << integer(id, "deletes");
        page.result.deletes = ids;
    }
    if (const Json* categories = optionalArray(data, "categories")) {
        for (const Json& e : *categories) {
            if (std::optional<Category> c = Category::fromJson(e)) page.result.categories << std::move(*c);
        }
    }
    page.params.bookid = integer(required(data, "bookid"), "bookid");
    page.params.pageoffset = integer(required(data, "pageoffset"), "pageoffset");
    // Only 1 means that more pages follow; 0 or 2 give false. A JSON true is not a number and
    // makes the page fail.
    page.params.hasmore = integer(required(data, "hasmore"), "hasmore") == 1;
    page.params.count = integer(required(data, "count"), "count");
    if (auto it = data.find("pagesign"); it != data.end() && !it->is_null()) {
        if (!it->is_string()) throw ParseError("\"pagesign\" is not a text");
        page.params.pagesign = QString::fromStdString(it->get<std::string>());
    }
    if (auto it = data.find("lasttimes"); it != data.end() && !it->is_null()) {
        if (!it->is_object()) throw ParseError("\"lasttimes\" is not an object");
        // Each time passes through integer, so 100.0 is stored as 100 and a text value fails the
        // page.
        for (auto t = it->begin(); t != it->end(); ++t)
            page.params.lasttimes[t.key()] = integer(t.value(), "lasttimes");
    }
    return page;
}

QVariant SyncResultPullParser::parseFromJson(const Json* data) {
    // An invalid QVariant stands for an answer without data, so receivers can tell it from a
    // SyncPullAnswer that carries an error.
    if (!data) return {};
    SyncPullAnswer answer;
    try {
        // Held by a shared pointer to const, so copies of the answer share one page instead of
        // copying its records. If fromJson throws, page stays null and only error is filled.
        answer.page = std::make_shared<const SyncPullPage>(SyncPullPage::fromJson(*data));
    } catch (const std::exception& e) {
        answer.error = QString::fromUtf8(e.what());
        qCWarning(lcSync).noquote() << "sync: a pulled page cannot be read:" << answer.error;
    }
    return QVariant::fromValue(answer);
}
