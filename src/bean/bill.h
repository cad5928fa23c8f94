#pragma once

#include "bean/bill_extra.h"
#include "bean/category.h"
#include "bean/cow_optional.h"
#include "bean/i_bean.h"
#include "bean/tag.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

class Asset;

struct BillOwnTitleOpts {
    QString parentCategoryName;
    bool withCategory = true;
};

struct BillTitleOpts {
    const Category* category = nullptr;
    int packCount = -1;
    QString parentCategoryName;
    bool withCategory = true;
};

struct BillMoneyOpts {
    std::optional<QString> currency;
    bool excludeCoupon = false;
};

// One transaction of a book. A value type: copies are independent (the category records are
// shared and never changed through a bill).
class Bill : public IBean {
public:
    enum Type {
        Spend = 0,
        Income = 1,
        Transfer = 2,
        Repayment = 3,
        DebtReceive = 4,
        Baoxiao = 5,
        DebtBorrow = 6,
        DebtLend = 7,
        DebtRepay = 9,
        InterestSpend = 10,
        InterestIncome = 11,
        Refund = 20,
        BaoxiaoRecord = 21,
        BaoxiaoPack = 22,
    };
    enum Status { Deleted = 0, Synced = 1, Changed = 2 };
    enum Platform { ByHand = 0, FromRepeatTask = 120, FromInstallment = 121, FromAutoRecord = 122 };

    // What a few bills carry besides their columns, kept out of line: the names of a shared
    // book's member and book, and what the data access and the list code fill in (the parent
    // category, the bills of a pack, the refunds and reimbursements, the tags).
    struct Side {
        std::optional<QString> userName;
        std::optional<QString> bookName;
        std::shared_ptr<const Category> parentCategory;
        std::optional<QList<Bill>> packBills;
        std::optional<QList<Bill>> refundBills;
        std::optional<QList<Bill>> baoxiaoBills;
        std::optional<QList<Tag>> tagList;
    };

    // Stored and sent.
    qint64 id = -1;
    QString userid;
    qint64 bookId = -1;
    std::optional<QString> remark;
    double money = 0.0;
    std::optional<qint64> cateid;
    qint64 time = 0;
    qint64 createtime = 0;
    qint64 updatetime = 0;
    qint64 assetid = -1;
    qint64 fromid = -1;
    qint64 targetid = -1;
    std::optional<QString> descinfo;
    std::shared_ptr<const Category> category; // server form only
    CowOptional<BillExtra> extra;             // shared between copies until one writes it
    std::optional<QString> fromact;
    std::optional<QString> targetact;
    qint64 packId = -1;
    std::optional<QStringList> images;
    int type = 0;
    int status = 2;
    int platform = 0;

    // Transient: set by the list code.
    bool isLastInGroup = false;

    // The side values; an empty one for most bills. edit() makes (or unshares) this bill's own.
    const Side& side() const { return _side ? *_side : emptySide(); }
    Side& editSide() {
        if (!_side) _side.emplace();
        return *_side;
    }
    bool hasSide() const { return _side.has_value(); }
    void clearSide() { _side.reset(); }
    const std::optional<QString>& userName() const { return side().userName; }
    const std::optional<QString>& bookName() const { return side().bookName; }
    const std::shared_ptr<const Category>& parentCategory() const { return side().parentCategory; }
    const std::optional<QList<Bill>>& packBills() const { return side().packBills; }
    const std::optional<QList<Bill>>& refundBills() const { return side().refundBills; }
    const std::optional<QList<Bill>>& baoxiaoBills() const { return side().baoxiaoBills; }
    const std::optional<QList<Tag>>& tagList() const { return side().tagList; }
    // Setting none on a bill without side values makes none.
    void setUserName(const std::optional<QString>& name);
    void setBookName(const std::optional<QString>& name);

    // Reads a database row, a server answer or a sync page alike. None for a null map; a
    // malformed map is refused with a log line.
    static std::optional<Bill> fromJson(const Json& map);
    // The same, throwing BeanError for a malformed map (for readers of composite answers).
    static std::optional<Bill> fromJsonOrThrow(const Json& map);
    static Json toJsonMap(const Bill& bill, bool forDb);
    Json toJson() const override { return toJsonMap(*this, false); }
    Json toDbJson() const override { return toJsonMap(*this, true); }
    QString toString() const;

    bool operator==(const Bill& o) const { return id == o.id; }

    static Bill newInstance(const QString& userid, int type, const std::optional<QString>& remark, qint64 time,
                            double money, const std::optional<QStringList>& images = std::nullopt);

    // Kinds of bill.
    bool isBaoXiao() const { return type == Baoxiao; }
    bool isAllSpend() const { return type == Spend || type == InterestSpend; }
    bool isAllIncome() const { return type == Income || type == InterestIncome; }
    bool needSpendCategory() const { return type == 0 || type == 5 || type == 20 || type == 21; }
    bool needCategory() const { return type == 0 || type == 1 || type == 5 || type == 20 || type == 21; }
    bool canRefund() const { return type == 0 || type == 5; }
    bool canCopy() const { return type == 0 || type == 1 || type == 2 || type == 3 || type == 5; }

    bool hasImages() const { return images && !images->isEmpty(); }
    bool isNotCount() const { return extra && extra->isHasFlag(BillExtra::NotCount); }
    bool isNotBudget() const { return extra && extra->isHasFlag(BillExtra::NotBudget); }
    bool isSubBill(qint64 subId) const;
    static bool isOtherUserBill(const Bill* bill);
    bool hasRefunded() const { return extra && extra->hasRefunded(); }
    bool hasBaoxiaoedOld() const { return type == Baoxiao && extra && extra->baoxiaoed == 1; }
    bool hasBaoxiaoEdV2() const { return type == Baoxiao && extra && extra->hasBaoxiaoEdV2(); }
    bool hasBaoxiaoedCompat() const { return hasBaoxiaoedOld() || hasBaoxiaoEdV2(); }

    // Accounts of debt bills (types 4, 6, 7, 9, 10, 11); -1 and no change for other types.
    qint64 getDebtAboutAssetId() const;
    void setDebtAboutAsset(const Asset* asset);
    qint64 getDebtCurrentAssetId() const;
    void setDebtCurrentAsset(const Asset* asset);

    // Amounts.
    const CurrencyExtra* getCurrencyExtra() const { return extra && extra->curr ? &*extra->curr : nullptr; }
    // The value in `currency` (null: the base currency) from the currency values, or none.
    static std::optional<double> getValueFromCurrency(const std::optional<QString>& currency,
                                                      const CowOptional<BillExtra>& extra, bool excludeCoupon);
    using MoneyOpts = BillMoneyOpts;
    double getMoneyInBase(const MoneyOpts& opts = {}) const;
    double getBillTotalMoney() const;
    double getRealMoney() const;
    double getTotalRefundMoney() const { return extra ? extra->getTotalRefundMoney() : 0.0; }
    double getTotalRefundMoneyStat(const std::optional<QString>& currency = std::nullopt) const;
    double getBaoXiaoedMoneyCompat() const;
    double getBaoXiaoedMoneyStat(const std::optional<QString>& currency = std::nullopt) const;
    static double getSubBillsMoneyStat(const std::optional<QList<Bill>>& bills, const std::optional<QString>& currency);
    qint64 getBaoxiaoAssetIdOld() const { return hasBaoxiaoedOld() ? targetid : -1; }

    // Changes.
    void addPackBill(const Bill& record);
    void markUnBaoxiao();
    void setFlag(int flag);
    void setTagList(const std::optional<QList<Tag>>& tags);
    void setFeeOrCoupon(double value);
    void setTransfer(const Asset& source, const Asset& target);
    void setAsset(const Asset* asset);
    void setCurrencyExtra(const std::optional<CurrencyExtra>& curr);
    BillExtra& ensureExtra();

    // Titles, image addresses and sort orders.
    using TitleOpts = BillTitleOpts;
    static QString getBillTitle(int type, const TitleOpts& opts = {});
    using OwnTitleOpts = BillOwnTitleOpts;
    QString getTitle(const OwnTitleOpts& opts = {}) const;
    // The web address of a stored image key; none for an empty key.
    static std::optional<QString> getImageUrls(const QString& key, bool small);

    static const Side& emptySide();

    static bool _sortByTimeDesc(const Bill& a, const Bill& b);
    static bool _sortByTimAsc(const Bill& a, const Bill& b);
    static void sortByTime(QList<Bill>& bills, bool desc = true);
    static void sortByMoney(QList<Bill>& bills);
    static void sortBySourceBillTimeDesc(QList<Bill>& bills);

private:
    CowOptional<Side> _side;
};

inline size_t qHash(const Bill& b, size_t seed = 0) { return qHash(b.id, seed); }

Q_DECLARE_METATYPE(Bill)
