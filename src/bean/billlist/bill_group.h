#pragma once

#include "bean/stat/stat_set.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

// A header row of a grouped bill list, with the totals of its bills.
class AbsBillGroup {
public:
    std::optional<QString> currency; // the list's currency; none: the base currency
    StatSet statSet;

    explicit AbsBillGroup(std::optional<QString> cur = std::nullopt) : currency(std::move(cur)) {}
    virtual ~AbsBillGroup() = default;
    AbsBillGroup(const AbsBillGroup&) = delete;
    AbsBillGroup& operator=(const AbsBillGroup&) = delete;

    // The key under which the list keeps whether the group is collapsed; built once.
    const QString& getCollapseKey() const;
    virtual QString getTitle() const = 0;
    // "Inc:… Exp:… Reimb.:…" with the base currency's sign.
    virtual QString getTotal() const;

    double getTotalIncome() const { return statSet.totalIncome(); }
    double getTotalSpend() const { return statSet.totalSpend(); }

protected:
    virtual QString buildCollapseKey() const = 0;

private:
    mutable std::optional<QString> _collapseKey;
};

class BillGroupDay : public AbsBillGroup {
public:
    qint64 time; // seconds: the group's first bill
    bool showYear;

    BillGroupDay(qint64 t, bool withYear) : time(t), showYear(withYear) {}
    // "MM.dd" ("yyyy.MM.dd" with the year) and the day word: today, yesterday, the day before,
    // else the weekday. Built on each call.
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override;
};

class BillGroupMonth : public AbsBillGroup {
public:
    qint64 time;

    BillGroupMonth(qint64 t, std::optional<QString> cur) : AbsBillGroup(std::move(cur)), time(t) {}
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override;

private:
    mutable std::optional<QString> _title;
};

class BillGroupCredit : public AbsBillGroup {
public:
    qint64 time;
    int statedate;                            // the card's statement day
    bool statein;                             // bills on the statement day belong to the closing cycle
    mutable std::optional<QString> dateRange; // kept here by a screen on first use

    BillGroupCredit(qint64 t, int day, bool in, std::optional<QString> cur)
        : AbsBillGroup(std::move(cur)), time(t), statedate(day), statein(in) {}
    QString getTitle() const override;
    // "Inflow:… Outflow:…" without a currency sign.
    QString getTotal() const override;
    // The cycle's dates "MM/dd - MM/dd"; empty for a statement day of 1 or less.
    QString getDateRange() const;

protected:
    QString buildCollapseKey() const override;

private:
    mutable std::optional<QString> _title;
};

class BillGroupDebt : public AbsBillGroup {
public:
    using AbsBillGroup::AbsBillGroup;
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override { return QStringLiteral("debt_group"); }
};

class BillGroupSingle : public AbsBillGroup {
public:
    using AbsBillGroup::AbsBillGroup;
    QString getTitle() const override;

protected:
    QString buildCollapseKey() const override { return QStringLiteral("single_group"); }
};

namespace credit_cycle {
// The (year, month) of the statement cycle of a local date.
std::pair<int, int> cycleOf(int year, int month, int day, int statedate, bool statein);
} // namespace credit_cycle
