/*
 * Builds and posts the requests that list, save, move, delete and reorder bill categories, and the
 * one for the icon catalogue. Ids that do not apply are passed as 0 or below, and most methods
 * then leave the key out. Answers are read as one category, a category list, a check result or a
 * number, depending on the call; reorder sets no parser.
 */
#include "core/network/api/category_api.h"

#include "bean/category.h"
#include "core/network/abs_request.h"
#include "core/network/param_value.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

// Keeps the order of the icons and drops the group headers, which share the list with the real
// icons. A header followed by two icons gives an array of two; headers alone give [].
Json CategoryAPI::buildMultipleValues(const QList<CategoryIcon>& icons) {
    Json list = Json::array();
    for (const CategoryIcon& icon : icons) {
        if (icon.groupname && !icon.groupname->isEmpty()) continue; // a group header
        list.push_back(icon.toJson());
    }
    return list;
}

QCoro::Task<APIResult> CategoryAPI::list(const QString& uid, qint64 bookId, int type) {
    CommonRequest r("category", "listv2");
    r.userId(uid).bookId(bookId);
    // -1 stands for no type filter, and the key is then not sent.
    if (type != -1) r.type(type);
    return r.withParser(std::make_shared<CateListParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::submit(const QString& uid, std::optional<qint64> bookId, qint64 parentId,
                                           qint64 cateId, const QString& name, const std::optional<QString>& icon,
                                           int type) {
    CommonRequest r("category", "submitv2");
    // The name travels as the request's value, not under a key of its own.
    r.userId(uid).value(name).type(type).param("icon", icon).bookId(bookId);
    // With an id above 0 the request names an existing category; 0 or -1 sends none, as for a new
    // one.
    if (cateId > 0) r.dataId(cateId);
    if (parentId > 0) r.param("parentid", parentId);
    return r.withParser(std::make_shared<CategoryParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::submitMultiple(const QString& uid, std::optional<qint64> bookId, qint64 parentId,
                                                   const QList<CategoryIcon>& icons, int type) {
    CommonRequest r("category", "submitmultiple");
    // The list is filtered here, so callers can pass the icons with their group headers still in
    // it.
    r.userId(uid).value(buildMultipleValues(icons)).type(type).bookId(bookId);
    if (parentId > 0) r.param("parentid", parentId);
    return r.withParser(std::make_shared<CateListParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::moveSubCategory(const QString& uid, qint64 cateId, qint64 parentId) {
    CommonRequest r("category", "movesubcate");
    // The parent is sent whatever its value, unlike in changeLevel, so the caller must have a real
    // one.
    r.userId(uid).dataId(cateId).param("parentid", parentId);
    return r.withParser(std::make_shared<CategoryParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::changeLevel(const QString& uid, qint64 cateId, qint64 parentId) {
    CommonRequest r("category", "changelevel");
    r.userId(uid).dataId(cateId);
    // With no parent above 0 the key is absent, so the request names the category alone; otherwise
    // it also names the parent to go under.
    if (parentId > 0) r.param("parentid", parentId);
    return r.withParser(std::make_shared<CategoryParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::deleteCheck(const QString& uid, qint64 cateId) {
    CommonRequest r("category", "deletecheckv2");
    r.userId(uid).dataId(cateId);
    return r.withParser(std::make_shared<DeleteCategoryCheckResultParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::deleteCategory(const QString& uid, qint64 cateId, qint64 newCateId) {
    CommonRequest r("category", "deletev2");
    r.userId(uid).dataId(cateId);
    // A replacement category is named only when its id is above 0; otherwise the request holds
    // just the category to delete.
    if (newCateId > 0) r.param("newcateid", newCateId);
    return r.withParser(std::make_shared<IntValueParser>()).post();
}

QCoro::Task<APIResult> CategoryAPI::reorder(const QString& uid, const QList<qint64>& cateIds) {
    // As text, the ids reach value() as a single string; their sequence is the new order.
    const QString text = ParamValue(cateIds).text();
    return CommonRequest("category", "reorder2").userId(uid).value(text).post();
}

QCoro::Task<APIResult> CategoryAPI::iconList() {
    // The catalogue is asked for without a user id or a book.
    CommonRequest r("category", "iconlist");
    return r.withParser(std::make_shared<CateIconListParser>()).post();
}
