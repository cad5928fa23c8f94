/*
 * Builds budgets from JSON, from a date filter or as a demo list, and holds the usage figures that
 * go with them. The period is stored as a type and a matching text, both derived from the filter
 * by parallel tests. Usage is filled in after construction: setUseData first, then
 * setTotalCateLimitAndUsed, and getHasUsed picks between the two figures they leave.
 */
#include "bean/user_budget.h"
#include "bean/json_amounts.h"

#include "bean/bean_env.h"
#include "bean/bill_extra.h"
#include "bean/filter/date_filter.h"
#include "generated/s.h"
#include "utils/core_ports.h"

using namespace json_utils;

std::optional<UserBudget> UserBudget::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "user budget")) return std::nullopt;
    if (!map.is_object() || map.empty() || !map.contains("budgetid")) return std::nullopt;
    try {
        UserBudget b;
        b.budgetId = optInt(map, "budgetid");
        b.bookid = optInt(map, "bookid");
        b.type = optInt32(map, "type");
        b.flag = optInt32(map, "flag");
        b.cateid = optInt(map, "cateid");
        b.createtime = optInt(map, "createtime");
        b.userid = optStr(map, "userid");
        b.typeinfo = optStr(map, "typeinfo");
        // money goes through checkedAmount, and it is also the one amount that toJson writes back;
        // used and totalCateUsed are read without that check.
        b.money = checkedAmount(BillExtra::parseAsDouble(get(map, "money")), "money");
        b.used = BillExtra::parseAsDouble(get(map, "used"));
        b.totalCateUsed = BillExtra::parseAsDouble(get(map, "totalCateUsed"));
        b.count = checkedInt32(BillExtra::parseAsInt(get(map, "count")), "count");
        // A category that cannot be read leaves the pointer null and the budget is still returned,
        // so test category before using it.
        if (const Json* c = find(map, "category")) {
            if (auto cat = Category::fromJson(*c)) b.category = std::make_shared<const Category>(std::move(*cat));
        }
        return b;
    } catch (const std::exception& e) {
        logRefused("budget", e);
        return std::nullopt;
    }
}

Json UserBudget::toJson() const {
    Json j = Json::object();
    j["budgetid"] = jopt(budgetId);
    j["userid"] = jstr(userid);
    j["bookid"] = jopt(bookid);
    j["type"] = jopt(type);
    j["typeinfo"] = jstr(typeinfo);
    j["flag"] = jopt(flag);
    j["cateid"] = jopt(cateid);
    j["money"] = money;
    j["createtime"] = jopt(createtime);
    return j;
}

// Year 2024 with month 3 gives Month, 2024 with month 0 gives Year, and a filter without a year
// gives -1, which is neither enum value. Keep these tests in step with buildTypeInfo, or type and
// text will disagree.
int UserBudget::buildTypeByFilter(const DateFilter& filter) {
    if (filter.year > 0 && filter.month > 0) return Month;
    if (filter.year >= 1 && filter.month <= 0) return Year;
    return -1;
}

// The month is not zero-padded: March 2024 is "2024,3". Without a year there is no text.
std::optional<QString> UserBudget::buildTypeInfo(const DateFilter& filter) {
    if (filter.year > 0 && filter.month > 0)
        return QString::number(filter.year) + QLatin1Char(',') + QString::number(filter.month);
    if (filter.year >= 1 && filter.month <= 0) return QString::number(filter.year);
    return std::nullopt;
}

// Takes the book and user from BeanEnv at the time of the call. The limit is stored as given, even
// 0.
UserBudget UserBudget::newFullBudget(const DateFilter& filter, const FullOpts& opts) {
    return UserBudget(BeanEnv::currentBookId(), Total, buildTypeByFilter(filter), buildTypeInfo(filter),
                      BeanEnv::loginUserId(), opts.limit);
}

UserBudget UserBudget::newCategoryBudget(const QString& userid, qint64 bookid, int type,
                                         const std::optional<QString>& typeinfo, const Category& category, int count,
                                         double limit, double used) {
    // A limit of 0 or less is replaced by 100, while 800 stays 800.
    UserBudget b(bookid, ForCategory, type, typeinfo, userid, limit <= 0 ? 100 : limit);
    b.cateid = category.id;
    // The budget holds its own copy, so later changes to the caller's category do not reach it.
    b.category = std::make_shared<const Category>(category);
    b.count = count;
    b.used = used;
    return b;
}

// Takes over the limit and the used amount alone; id, period, category and count stay as they
// were.
void UserBudget::copyData(const UserBudget& other) {
    money = other.money;
    used = other.used;
}

// Clears totalCateUsed but keeps totalCateLimit, so call setTotalCateLimitAndUsed afterwards.
// Until then getHasUsed returns 0 whenever money is not above the old category limit.
void UserBudget::setUseData(int c, double u) {
    used = u;
    count = c;
    totalCateUsed = 0;
}

void UserBudget::setTotalCateLimitAndUsed(const QPair<double, double>& pair) {
    totalCateLimit = pair.first;
    totalCateUsed = pair.second;
}

// With category limits adding up to 2500, a budget of 3000 reports used, while one of 2500 or less
// reports totalCateUsed.
double UserBudget::getHasUsed() const { return money > totalCateLimit ? used : totalCateUsed; }

QList<UserBudget> UserBudget::buildDemoList(const DateFilter& filter) {
    const S& s = S::of();
    struct Demo {
        qint64 id;
        QString name;
        const char* icon;
        qint64 parent;
        int count;
        double limit, used;
    };
    // The rows under parent 528 add up to their parent: counts 3 + 4 + 4 = 11, limits 200 + 800 +
    // 800 = 1800, used 50 + 200 + 200 = 450. Change them together. The last row is overspent,
    // 1000.35 against 400.
    const Demo demos[] = {
        {272, s.budget_demo_category_sancan(), "cateic_yinshi.png", -1, 12, 800, 600},
        {273, s.budget_demo_category_gouwu(), "cateic_gouwu.png", -1, 6, 2200, 180},
        {528, s.budget_demo_category_jiaotong(), "cateic_jiaotong.png", -1, 11, 1800, 450},
        {274, s.budget_demo_category_ditie(), "ic_cate2_ditie2.png", 528, 3, 200, 50},
        {275, s.budget_demo_category_gongjiao(), "ic_cate2_gongjiao.png", 528, 4, 800, 200},
        {276, s.budget_demo_category_chuzuche(), "ic_cate2_dache.png", 528, 4, 800, 200},
        {277, s.budget_demo_category_lvxing(), "cateic_lvxing.png", -1, 5, 400, 1000.35},
    };
    QList<UserBudget> list;
    list.append(newFullBudget(filter, {.limit = 300}));
    // A filter lacking a year or a month falls to Year.
    const int type = (filter.year < 1 || filter.month < 1) ? Year : Month;
    const auto typeinfo = buildTypeInfo(filter);
    for (const Demo& d : demos) {
        Category c(d.name, 0);
        c.id = d.id;
        c.icon = ports::resUrl(QString::fromLatin1(d.icon));
        c.parentId = d.parent;
        // A parent of -1 marks a top-level category; any other parent puts the row on level 2.
        c.level = d.parent == -1 ? 1 : 2;
        list.append(newCategoryBudget(QString(), -1, type, typeinfo, c, d.count, d.limit, d.used));
    }
    return list;
}
