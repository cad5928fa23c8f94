/*
 * Stores the budgets of a book and period and works out from the bills how much of them is used.
 * saveBudgetList replaces the rows of a period; listByDateFilter reads them back, gathers the bill
 * sums per category in a map, fills each category budget from it and completes the total budget
 * last. The two load methods compute such figures for a single budget the caller holds and change
 * only that object. Type and typeinfo, both derived from the date filter, identify the period in
 * the table, so saving and listing must build them the same way.
 */
#include "database/user_budget_dao.h"

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/stat/budget_set_v2.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

namespace user_budget_dao_impl {

QString budgetText(const char* s) { return QString::fromLatin1(s); }

// Starts at zero, so a new map entry can be added to at once.
struct BudgetUse {
    double amount = 0;
    int count = 0;
};

// Rounds by writing the number with two decimals and reading it back.
double budgetRound2(double value) { return QString::number(value, 'f', 2).toDouble(); }

// The bills of one category group: their positive spend, and every one of them in the count.
void addBudgetUse(QHash<qint64, BudgetUse>& map, qint64 key, const BillCategorySum& g) {
    BudgetUse& u = map[key];
    u.amount = Decimal::add(u.amount, g.spendUse);
    u.count += g.bills;
}

} // namespace user_budget_dao_impl

using namespace user_budget_dao_impl;

QList<UserBudget> UserBudgetDao::listByDateFilter(const QString& userId, const Book& book, const DateFilter& filter,
                                                  const BillStats* billStats) const {
    const int type = UserBudget::buildTypeByFilter(filter);
    const std::optional<QString> typeInfo = UserBudget::buildTypeInfo(filter);
    // typeinfo is never NULL in the table, so a period without one selects nothing.
    if (!typeInfo) return {};
    QStringList wheres;
    QVariantList args;
    // Conditions and arguments pair up by position, so the user id must be added to both lists or
    // to neither.
    if (book.bookid == -1) {
        wheres << budgetText("userid");
        args << userId;
    }
    wheres << budgetText("bookid") << budgetText("type") << budgetText("typeinfo");
    args << book.bookid << type << *typeInfo;
    QList<UserBudget> stored =
        listAll(wheres, args, {.orderCols = {{budgetText("flag"), true}, {budgetText("createtime"), true}}});
    // Returns before the bills are summed, so a period without budgets costs no statistics query.
    if (stored.isEmpty()) return {};

    // value() gives 0 for a bound that is missing instead of reading past the end of the list.
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, book.config ? &*book.config : nullptr);
    const BillStats stats =
        billStats ? *billStats
                  : BillDao().statByTime(userId, {book.bookid}, range.value(0), range.value(1), {.forBudget = true});

    QHash<qint64, BudgetUse> used;
    double totalUsed = 0;
    int totalCount = 0;
    for (const BillCategorySum& g : stats.categories) {
        // Only these three types count towards category budgets. The total further down takes any
        // group with a positive spendUse, whatever its type.
        switch (g.type) {
        case Bill::Spend:
        case Bill::Baoxiao:
        case Bill::InterestSpend: {
            const Category* c = g.category.get();
            // A second-level category counts twice: 30 spent in category 51 under parent 5 raises
            // both entry 5 and entry 51 by 30. The entries of `used` must therefore not be summed
            // to get a total.
            const bool sub = c && c->level == 2 && c->parentId && *c->parentId > 0;
            if (sub) {
                addBudgetUse(used, *c->parentId, g);
                addBudgetUse(used, g.cateid.value_or(c->id.value_or(-1)), g);
            } else if (g.cateid) {
                // A group without a category id enters no category entry but still reaches the
                // total below.
                addBudgetUse(used, *g.cateid, g);
            }
            break;
        }
        default: break;
        }
        // Groups at or below zero add neither money nor count to the total. Rounding at every step
        // stops binary drift from building up: 0.1 + 0.2 becomes 0.3 again.
        if (g.spendUse > 0) {
            totalUsed = budgetRound2(totalUsed + g.spendUse);
            totalCount += g.spendUseCount;
        }
    }
    const double notInBudget = budgetRound2(stats.flaggedNotBudget);

    CategoryDao categoryDao;
    // Marks instead of removing, so totalIndex stays valid. A budget that is neither the total nor
    // for a category stays false and drops out.
    QList<bool> kept(stored.size(), false);
    qsizetype totalIndex = -1;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        UserBudget& b = stored[i];
        // Only remembered here, because the total's category figures need the use of the category
        // budgets, which this loop is still filling.
        if (b.flag == UserBudget::Total) {
            totalIndex = i;
            kept[i] = true;
        } else if (b.flag == UserBudget::ForCategory) {
            // No entry means no counted bills in the period; the use is then set to zero, so
            // figures from the stored row do not survive.
            const auto it = b.cateid ? used.constFind(*b.cateid) : used.constEnd();
            if (it != used.constEnd()) {
                b.used = it->amount;
                b.count = it->count;
            } else {
                b.used = 0;
                b.count = 0;
            }
            b.totalCateUsed = 0;
            // The category is looked up only when the row brought none. A budget whose category is
            // still unknown after that is not returned.
            if (!b.category && b.cateid) {
                if (auto c = categoryDao.findById(*b.cateid))
                    b.category = std::make_shared<const Category>(std::move(*c));
            }
            kept[i] = b.category != nullptr;
        }
    }
    if (totalIndex >= 0) {
        UserBudget& total = stored[totalIndex];
        total.used = totalUsed;
        total.count = totalCount;
        // Works on `stored` before the filter below, so budgets with an unknown category are part
        // of its input too.
        total.setTotalCateLimitAndUsed(BudgetSetV2::getLimitAndUsedOfCategory(stored));
        total.totalFlagBudget = notInBudget;
    }
    QList<UserBudget> result;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (kept[i]) result.append(stored[i]);
    }
    return result;
}

// Reads the bills themselves instead of category sums and adds up the spend worked out for each
// one. The count is the number of bills listed, including those that add nothing to the sum.
void UserBudgetDao::loadCateBudgetStat(const QString& userId, const Book& book, const DateFilter& filter,
                                       UserBudget& budget) const {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, book.config ? &*book.config : nullptr);
    const QList<Bill> bills =
        BillDao().listByCategory(userId, book.bookid, budget.cateid.value_or(-1), range.value(0), range.value(1), true);
    double sum = 0;
    for (const Bill& bill : bills)
        sum += BillStatItem::fromBill2(bill, true).statSet.totalSpend();
    budget.setUseData(int(bills.size()), sum);
}

// Repeats the total part of listByDateFilter: the same test for positive groups, the same rounding
// at every step, the same count. A change to one belongs in the other too, or stored and unstored
// totals would differ.
void UserBudgetDao::loadFullBudgetStat(const QString& userId, const Book& book, const DateFilter& filter,
                                       UserBudget& total) const {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, book.config ? &*book.config : nullptr);
    const BillStats stats =
        BillDao().statByTime(userId, {book.bookid}, range.value(0), range.value(1), {.forBudget = true});
    double used = 0;
    int count = 0;
    for (const BillCategorySum& g : stats.categories) {
        if (g.spendUse <= 0) continue;
        used = budgetRound2(used + g.spendUse);
        count += g.spendUseCount;
    }
    total.used = used;
    total.count = count;
    total.totalFlagBudget = budgetRound2(stats.flaggedNotBudget);
}

bool UserBudgetDao::saveBudgetList(qint64 bookId, const DateFilter& filter, const QList<UserBudget>& list) const {
    const int type = UserBudget::buildTypeByFilter(filter);
    const std::optional<QString> typeInfo = UserBudget::buildTypeInfo(filter);

    // One budget per key: the total under -1, a category budget under its category.
    QList<std::optional<qint64>> keys;
    QList<UserBudget> kept;
    QList<Category> categories;
    QHash<qint64, qsizetype> categoryIndex;
    for (const UserBudget& b : list) {
        // Optional because a category budget may come without cateid. Such budgets share the empty
        // key, so just one of them is kept.
        std::optional<qint64> key;
        if (b.flag == UserBudget::Total)
            key = -1;
        else if (b.flag == UserBudget::ForCategory)
            key = b.cateid;
        else
            continue;
        // `keys` and `kept` grow in step, so one index serves both. A duplicate wins only when
        // strictly newer: creation times 100, 200 and 150 for one category leave the 200 one, and
        // on equal or missing times the first stays.
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            kept << b;
        } else if (b.createtime.value_or(0) > kept[at].createtime.value_or(0)) {
            kept[at] = b;
        }
        // Collected even from a budget that lost to a newer one. When a category id repeats, its
        // last form in the list is stored.
        if (b.flag == UserBudget::ForCategory && b.category && b.category->id) {
            const qint64 cid = *b.category->id;
            if (const auto it = categoryIndex.constFind(cid); it != categoryIndex.constEnd()) {
                categories[*it] = *b.category;
            } else {
                categoryIndex.insert(cid, categories.size());
                categories << *b.category;
            }
        }
    }

    zdb::Transaction tx(db());
    // The delete does not depend on `kept`, so saving an empty list clears the period.
    if (typeInfo)
        deleteAll({budgetText("bookid"), budgetText("type"), budgetText("typeinfo")}, {bookId, type, *typeInfo});
    saveAll(kept);
    tx.commit();

    // The categories only help later lists; their failure does not undo the budgets.
    if (!categories.isEmpty()) {
        try {
            CategoryDao().saveAll(categories);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "database: categories of the budgets not stored:" << e.what();
        }
    }
    return true;
}
