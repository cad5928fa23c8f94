#pragma once

#include "bean/category.h"
#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPair>
#include <memory>
#include <optional>

class DateFilter;

// A spending limit of one book and one month or year, for the whole book or one category.
class UserBudget : public IBean {
public:
    enum Type { Month = 1, Year = 2 };
    enum Flag { Total = 1, ForCategory = 2 };

    std::optional<qint64> budgetId;
    std::optional<QString> userid;
    std::optional<qint64> bookid;
    std::optional<int> type;
    std::optional<QString> typeinfo; // "2024,3" or "2024"
    std::optional<int> flag;
    std::optional<qint64> cateid;
    double money = 0.0;
    std::optional<qint64> createtime;

    // Carried by answers and computed by the budget screens; never written.
    double used = 0.0;
    double totalCateUsed = 0.0;
    int count = 0;
    std::shared_ptr<const Category> category;
    double totalCateLimit = 0.0;
    double totalFlagBudget = 0.0; // on the total budget: spend flagged not to count in budgets

    UserBudget() = default;
    UserBudget(std::optional<qint64> bookid, std::optional<int> flag, std::optional<int> type,
               std::optional<QString> typeinfo, std::optional<QString> userid, double money)
        : userid(std::move(userid)), bookid(bookid), type(type), typeinfo(std::move(typeinfo)), flag(flag),
          money(money) {}

    // None for a null or empty map or one without "budgetid"; malformed maps are logged.
    static std::optional<UserBudget> fromJson(const Json& map);
    Json toJson() const override;

    static int buildTypeByFilter(const DateFilter& filter);
    static std::optional<QString> buildTypeInfo(const DateFilter& filter);
    struct FullOpts {
        double limit = 0;
    };
    static UserBudget newFullBudget(const DateFilter& filter, const FullOpts& opts);
    static UserBudget newCategoryBudget(const QString& userid, qint64 bookid, int type,
                                        const std::optional<QString>& typeinfo, const Category& category, int count,
                                        double limit, double used);
    void copyData(const UserBudget& other);
    void setUseData(int count, double used);
    void setTotalCateLimitAndUsed(const QPair<double, double>& pair);
    double getHasUsed() const;
    static QList<UserBudget> buildDemoList(const DateFilter& filter);
};

Q_DECLARE_METATYPE(UserBudget)
