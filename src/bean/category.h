#pragma once

#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

// One node of a book's two-level category tree, with its children when the server sends them.
class Category : public IBean {
public:
    std::optional<qint64> id;
    std::optional<QString> name;
    int type = 0;
    std::optional<int> sort;
    std::optional<QString> icon;
    std::optional<QString> userid;
    std::optional<int> editable;
    std::optional<qint64> parentId = -1;
    std::optional<int> level = 1;
    std::optional<qint64> bookId;
    std::optional<QList<Category>> subList; // read only
    bool isSpecialType = false;             // synthetic statistics category

    enum SpecialCode {
        FeeCode = 10021,
        BaoxiaoSpendCode = 10022,
        BaoxiaoIncomeCode = 20022,
        RefundSpendCode = 10023,
        RefundIncomeCode = 20023,
    };

    Category() = default;
    Category(std::optional<QString> name, int type) : name(std::move(name)), type(type) {}

    // None for a null or empty map or one without an "id" (or with "id": null); throws BeanError for a malformed one.
    static std::optional<Category> fromJsonOrThrow(const Json& map);
    // The same, logging and answering none instead of throwing.
    static std::optional<Category> fromJson(const Json& map);
    Json toJson() const override;

    int getSubListCount() const;
    static Category buildTypedCategory(int code, const QString& name, const QString& icon);
    QString toString() const;

    bool isFirstLevel() const { return level == 1; }
    bool isSecondLevel() const { return level == 2; }
};

// An icon offered when a category is edited.
class CategoryIcon : public IBean {
public:
    std::optional<QString> groupname;
    std::optional<QString> name;
    std::optional<QString> icon;

    static std::optional<CategoryIcon> fromJson(const Json& map);
    Json toJson() const override;
};

Q_DECLARE_METATYPE(Category)
Q_DECLARE_METATYPE(CategoryIcon)
