#pragma once

#include "bean/i_bean.h"
#include "bean/installment.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <memory>
#include <optional>

class Asset;

// The credit-card part of an asset.
class CreditInfo : public IBean {
public:
    std::optional<int> statedate;    // statement day, 1 to 31
    std::optional<QString> paydate2; // "n" (day n of every month) or "nd" (n days after the statement day)
    std::optional<double> limit;
    std::optional<qint64> shareid; // the card whose limit this card shares
    int statein = 0;

    // Filled by the asset list when cards share a limit; never read or written.
    std::shared_ptr<const Asset> shareAsset;
    std::optional<double> shareMoney;

    static std::optional<CreditInfo> fromJson(const Json& map); // throws BeanError when malformed
    Json toJson() const override;

    // The next due date (local date), or none without a rule (or a days-after rule without a
    // statement day).
    std::optional<QDate> getNextPayDate() const;
    // Calendar days from today to the date.
    static int getNextPayDayCount(const QDate& date);
    static int getPayDateInt(const std::optional<QString>& text);
    static QString buildPayDate(int n, bool fixed);
    static bool isLaterPayDate(const std::optional<QString>& text);
    static QString getPayDateDisplay(const QString& text);
};

// The debt or loan part of an asset.
class LoanInfo : public IBean {
public:
    std::optional<qint64> accountId;
    std::optional<QString> startdate;
    std::optional<QString> enddate;
    std::optional<QString> remark;
    std::optional<double> money;
    std::optional<double> totalpay;

    static std::optional<LoanInfo> fromJson(const Json& map);
    Json toJson() const override;
};

class AssetExtra : public IBean {
public:
    std::optional<double> initmoney;
    std::optional<QString> bank;
    std::optional<qint64> ftime;

    static std::optional<AssetExtra> fromJson(const Json& map);
    Json toJson() const override;
};

// One account whose balance the bills move.
class Asset : public IBean {
public:
    enum Type { Cash = 1, Credit = 2, Recharge = 3, Invest = 4, DebtLoan = 5 };
    enum SubType { DefaultSubType = 12, Debt = 51, Loan = 52 };
    enum Status { Shown = 0, Finished = 1, Hidden = 2 };

    qint64 id = -1;
    QString userid;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> color;
    double money = 0.0;
    int incount = 1;
    int type = 1;
    int stype = 12;
    std::optional<LoanInfo> loanInfo;
    std::optional<CreditInfo> creditInfo;
    qint64 createtime = 0;
    int status = 0;
    std::optional<AssetExtra> extra;
    int sort = 0;
    std::optional<qint64> lastPayTime;
    std::optional<QString> remark;
    std::optional<QString> groupId;
    std::optional<QString> currency;                   // none: the base currency
    std::optional<QList<Installment>> installmentList; // read only
    bool isLastInGroup = false;

    Asset() = default;
    explicit Asset(QString userid) : userid(std::move(userid)) {}

    // None for a null or empty map; a malformed map is refused with a log line.
    static std::optional<Asset> fromJson(const Json& map);
    static std::optional<Asset> fromJsonOrThrow(const Json& map);
    Json toJson() const override { return write(false); }
    Json toDbJson() const override { return write(true); }

    bool isCommon() const { return type == 1 || type == 3 || type == 4; }
    bool isDebtLoan() const { return type == DebtLoan; }
    bool isFinished() const { return status == Finished; }
    bool isVisible() const { return status == Shown; }
    bool isBaseCurrency() const;
    // The currency code, the base currency when none is set.
    QString currencyOrBase() const;

    void toggleVisible();
    void addMoney(double amount) { money += amount; }

    double getInstallMoney() const;
    double getMoneyWithInstalment() const;
    double getAvailable() const;
    double getDebtLoanMoney() const;

    // Whether a repayment made in today's month (of today's year) came before the due date.
    static bool isHasPay(const QDate& payDate, qint64 lastPayTime, const QDate& today);
    // Comparators: negative when a comes first.
    static int sortAssetByType(const Asset& a, const Asset& b);
    static int sortAssetByTypeAndVisible(const Asset& a, const Asset& b);

    bool operator==(const Asset& o) const { return id == o.id; }

private:
    Json write(bool partsAsText) const;
};

inline size_t qHash(const Asset& a, size_t seed = 0) { return qHash(a.id, seed); }

Q_DECLARE_METATYPE(CreditInfo)
Q_DECLARE_METATYPE(LoanInfo)
Q_DECLARE_METATYPE(AssetExtra)
Q_DECLARE_METATYPE(Asset)
