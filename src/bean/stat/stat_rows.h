#pragma once

#include "bean/stat/stat_set.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class Category;
class Tag;

struct StatValueOptions {
    int billType = -2;
};

// One statistic row: the sums of the bills that belong to it.
class BaseStat {
public:
    StatSet statSet;

    virtual ~BaseStat() = default;

    using ValueOptions = StatValueOptions;
    // Type 0: total expense; 1: total income; otherwise the expense when positive, else the income.
    double getValue(ValueOptions opts = {}) const;
};

class CategoryStat : public BaseStat {
public:
    std::shared_ptr<const Category> category;
    std::optional<QList<CategoryStat>> subList;
    double selfValue = 0; // the category's own amount without its sub-categories

    CategoryStat() = default;
    explicit CategoryStat(std::shared_ptr<const Category> c) : category(std::move(c)) {}

    QString title() const;
    bool hasSubList() const { return subList && !subList->isEmpty(); }
    void addSelfValue(double x) { selfValue += x; }
    QString toString() const;
};

class TagStat : public BaseStat {
public:
    std::shared_ptr<const Tag> tag;

    TagStat() = default;
    explicit TagStat(std::shared_ptr<const Tag> t) : tag(std::move(t)) {}
    QString toString() const;
};

class MemberStat : public BaseStat {
public:
    QString userid;
    QString userName;
};

// A row of a time series (year, month or day); the average row closes a series.
class TimeGroupStat : public BaseStat {
public:
    bool isAverage = false;
    int averageCount = 0; // periods the average row divides by; 0 for other rows

    // The title of the average row of this kind of series; empty for other kinds.
    virtual QString getTitleStr() const { return {}; }
};

class YearStat : public TimeGroupStat {
public:
    QString title;
    int year = -1;

    QString getTitleStr() const override;
    QString toString() const;
};

class MonthStat : public TimeGroupStat {
public:
    QString title;
    int year = -1;
    int month = -1;

    QString getTitleStr() const override;
    QString toString() const;
};

class DayStat : public TimeGroupStat {
public:
    QString title;
    qint64 time = -1; // seconds of the day

    QString getTitleStr() const override;
};
