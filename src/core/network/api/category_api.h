#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class CategoryIcon;

// Server calls about a book's two-level category tree and the icon catalogue.
class CategoryAPI {
public:
    using Json = nlohmann::ordered_json;

    // "v" of submitmultiple: one map per chosen icon that is not a group header, in its JSON form.
    static Json buildMultipleValues(const QList<CategoryIcon>& icons);

    // type -1 asks for both types and sends no "t".
    QCoro::Task<APIResult> list(const QString& uid, qint64 bookId, int type); // QList<Category>
    // bookId and icon are sent when given, cateId for an edited category (above 0), parentId for
    // a sub-category (above 0).
    QCoro::Task<APIResult> submit(const QString& uid, std::optional<qint64> bookId, qint64 parentId, qint64 cateId,
                                  const QString& name, const std::optional<QString>& icon, int type); // Category
    QCoro::Task<APIResult> submitMultiple(const QString& uid, std::optional<qint64> bookId, qint64 parentId,
                                          const QList<CategoryIcon>& icons, int type); // QList<Category>; "repeats"
    QCoro::Task<APIResult> moveSubCategory(const QString& uid, qint64 cateId, qint64 parentId); // Category
    QCoro::Task<APIResult> changeLevel(const QString& uid, qint64 cateId, qint64 parentId);     // Category
    QCoro::Task<APIResult> deleteCheck(const QString& uid, qint64 cateId); // DeleteCategoryCheckResult
    // newCateId takes over the bills when above 0; the answer's qint64 is 1 when deleted.
    QCoro::Task<APIResult> deleteCategory(const QString& uid, qint64 cateId, qint64 newCateId);
    QCoro::Task<APIResult> reorder(const QString& uid, const QList<qint64>& cateIds);
    QCoro::Task<APIResult> iconList(); // QList<CategoryIcon>
};
