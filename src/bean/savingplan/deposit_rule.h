#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <optional>

// A saving plan's arithmetic: its schedule of planned deposits, its total and the dates its cards
// show. Amounts are summed to the cent; date steps are local calendar steps.
class DepositRule {
public:
    virtual ~DepositRule() = default;
    // One entry per planned deposit, in time order; no entry has a record.
    virtual QList<SavingTransaction> calculateAllTransactions() const = 0;
    // The sum the plan aims at; none when the rule has no total.
    virtual std::optional<double> calculateTotalAmount() const = 0;
    virtual Json toJson() const = 0;
    // Seconds; 0 (or none for the end) means no date.
    virtual qint64 rangeStart() const { return 0; }
    virtual std::optional<qint64> rangeEnd() const { return std::nullopt; }

    // The reader of the mode's rule; throws BeanError on a missing key or a value of the wrong kind.
    static std::shared_ptr<const DepositRule> read(SavingsMode mode, const Json& map);
};

class FixedAmountDepositRule : public DepositRule {
public:
    double amount = 0.0;
    qint64 start = 0;
    int period = 0;
    QString frequency;

    static FixedAmountDepositRule fromJson(const Json& map);
    QList<SavingTransaction> calculateAllTransactions() const override;
    std::optional<double> calculateTotalAmount() const override;
    Json toJson() const override;
};

// A fixed amount each month for 36 months, whatever the stored map says of period and frequency.
class Month36DepositRule : public FixedAmountDepositRule {
public:
    static Month36DepositRule fromJson(const Json& map);
};

class Month12DepositRule : public FixedAmountDepositRule {
public:
    static Month12DepositRule fromJson(const Json& map);
};

// An amount that changes by a step per period.
class IncreasingAmountAbsDepositRule : public DepositRule {
public:
    double initialAmount = 0.0;
    double increment = 0.0;
    int period = 0;
    qint64 start = 0;

    std::optional<double> calculateTotalAmount() const override;
    Json toJson() const override;
    qint64 rangeStart() const override { return start; }

protected:
    // Entry i's amount, to the cent.
    virtual double termAt(int i) const;
    QList<SavingTransaction> scheduleByDays(int stepDays) const;
};

class DepositRule365Daily : public IncreasingAmountAbsDepositRule {
public:
    DepositRule365Daily() { period = 365; }
    static DepositRule365Daily fromJson(const Json& map);
    QList<SavingTransaction> calculateAllTransactions() const override;
};

class DepositRule52Week : public IncreasingAmountAbsDepositRule {
public:
    DepositRule52Week() { period = 52; }
    static DepositRule52Week fromJson(const Json& map);
    QList<SavingTransaction> calculateAllTransactions() const override;
};

// As the 52-week rule, the amount shrinking by the step and never below 0.
class DepositRule52WeekReverse : public DepositRule52Week {
public:
    static DepositRule52WeekReverse fromJson(const Json& map);

protected:
    double termAt(int i) const override;
};

class RandomDepositRule : public DepositRule {
public:
    double min = 0.0;
    double max = 0.0;

    static RandomDepositRule fromJson(const Json& map);
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return std::nullopt; }
    Json toJson() const override;
};

// A target total with an optional end date; no schedule.
class CustomDepositRule : public DepositRule {
public:
    double total = 0.0;
    qint64 start = 0;
    std::optional<qint64> end;

    static CustomDepositRule fromJson(const Json& map);
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return total; }
    Json toJson() const override;
    qint64 rangeStart() const override { return start; }
    std::optional<qint64> rangeEnd() const override { return end; }
};
