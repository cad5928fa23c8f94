#pragma once

#include "bean/bill.h"
#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtGui/QColor>
#include <memory>
#include <optional>

class DepositRule;

// How a saving plan's deposits are laid out; stored and sent by name.
enum class SavingsMode {
    fixedAmount,
    fixedAmount36,
    fixedAmount12,
    daily365,
    weekly52,
    reverseWeekly52,
    random,
    custom
};

QString savingsModeName(SavingsMode mode);
std::optional<SavingsMode> savingsModeFromName(const QString& name);
QString savingsModeText(SavingsMode mode); // "SavingsMode.<name>"

// One deposit, or one computed entry of a plan's schedule.
class SavingTransaction : public IBean {
public:
    std::optional<QString> transid;
    QString planid;
    QString userid;
    double amount = 0.0;
    qint64 time = 0;
    std::optional<QString> remark;
    std::optional<qint64> billid;

    static std::optional<SavingTransaction> fromJsonOrThrow(const Json& map);
    static std::optional<SavingTransaction> fromJson(const Json& map);
    Json toJson() const override;
    bool hasRecord() const { return transid && !transid->isEmpty(); }
};

// A savings goal. The deposit rule is kept as its JSON map beside the rule object read from it.
class SavingPlan : public IBean {
public:
    QString planid;
    QString userid;
    QString name;
    SavingsMode mode = SavingsMode::fixedAmount;
    Json rule;                                      // the rule's map
    std::shared_ptr<const DepositRule> depositRule; // read from rule; see ruleObject()
    std::optional<QString> currency;
    std::optional<QString> remark;
    std::optional<QString> icon;
    std::optional<QString> color; // RRGGBB or AARRGGBB
    int status = 1;
    qint64 createtime = 0;
    qint64 updatetime = 0;
    int sort = 0;

    // In memory only.
    QList<SavingTransaction> transactions;
    double savedAmount = 0.0;

    // None for a null map, an unknown mode or a missing rule; throws BeanError for a malformed map.
    static std::optional<SavingPlan> fromJsonOrThrow(const Json& map);
    static std::optional<SavingPlan> fromJson(const Json& map);
    Json convert2Json(bool ruleAsText) const;
    Json toJson() const override { return convert2Json(false); }
    Json toDbJson() const override { return convert2Json(true); }

    std::optional<QColor> getPlanColor();
    std::optional<QColor> parseColor(const std::optional<QString>& text);

    // The mode's rule read from map; none for a null map; throws BeanError for a malformed one.
    static std::shared_ptr<const DepositRule> parseDepositRule(SavingsMode mode, const Json& map);
    // Sets the rule object and its map together.
    void setRule(std::shared_ptr<const DepositRule> value);
    // The rule object, read from the map when none is held; none when the map does not read.
    std::shared_ptr<const DepositRule> ruleObject() const;
    // What the rule adds up to (0 when it has none); the first answer is kept for this object.
    double getTotalAmount() const;
    // The saved share of the total in percent (capped at 100) or as a fraction (capped at 1),
    // computed to the cent; 0 when the total is 0.
    double getProgress(bool to100 = true) const;
    // "start~end", the start or the end date alone (yyyy-MM-dd), or none.
    std::optional<QString> getDateRange() const;

private:
    std::optional<QColor> _cachedColor;
    mutable std::optional<double> _cachedTotal;
};

// The answer of a deposit.
struct SavingPlanDepositResult {
    SavingTransaction transaction;
    std::optional<Bill> bill;
    // None when data is null or lacks "transaction"; throws BeanError when malformed.
    static std::optional<SavingPlanDepositResult> parseFromJson(const Json& data);
};

Q_DECLARE_METATYPE(SavingTransaction)
Q_DECLARE_METATYPE(SavingPlan)
Q_DECLARE_METATYPE(SavingPlanDepositResult)
