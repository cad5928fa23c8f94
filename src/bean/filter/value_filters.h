#pragma once

#include "bean/filter/base_filter.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Bill types; -1 stands for all types and is where a new filter starts.
class TypesFilter : public BaseFilter<QString> {
public:
    bool singleChoice = false;
    QList<int> types{-1}; // in the order chosen, no duplicates

    explicit TypesFilter(bool single = false) : singleChoice(single) {}

    // Single choice, or -1: the set becomes just that type. Otherwise -1 leaves and the type joins.
    void add(int type);
    bool isAll() const { return types.contains(-1); }
    bool contains(int type) const { return types.contains(type); }
    void copy(const TypesFilter* other);

    QString getKey() const override;
    QString getValue() const override;
};

class CurrencyFilter : public BaseFilter<QString> {
public:
    QString currency;

    explicit CurrencyFilter(QString code = {}) : currency(std::move(code)) {}
    QString getKey() const override { return QStringLiteral("currency"); }
    QString getValue() const override { return currency; }
    bool operator==(const CurrencyFilter& o) const { return currency == o.currency; }
};

// 1 bills with images, 0 bills without, -1 all.
class ImageFilter : public BaseFilter<int> {
public:
    int value = -1;

    explicit ImageFilter(int v = -1) : value(v) {}
    QString getKey() const override { return QStringLiteral("images"); }
    int getValue() const override { return value; }
    static QString getTitle(int value);
};

class KeywordFilter : public BaseFilter<QString> {
public:
    QString keyword;

    explicit KeywordFilter(QString text = {}) : keyword(std::move(text)) {}
    QString getKey() const override { return QStringLiteral("keyword"); }
    QString getValue() const override { return keyword; }
};

// Amount range; -1 means that end is open.
class MoneyFilter : public BaseFilter<QString> {
public:
    double min = -1;
    double max = -1;

    MoneyFilter() = default;
    MoneyFilter(double lo, double hi) : min(lo), max(hi) {}
    void clear() { min = max = -1; }
    bool hasMin() const { return min != -1; }
    QString getKey() const override { return QStringLiteral("moneyrange"); }
    QString getValue() const override;
};

class SortFilter : public BaseFilter<QString> {
public:
    int column = 0;
    bool ascending = false;

    SortFilter() = default;
    SortFilter(int col, bool asc) : column(col), ascending(asc) {}
    // Reads a stored value "column,1|0"; anything unreadable keeps column 0, descending.
    static SortFilter parse(const QString& text);
    QString getKey() const override { return QStringLiteral("sort"); }
    QString getValue() const override;
};

// 0 manual, 1 import, 120 repeat task, 121 installment, -1 all.
class SourceFilter : public BaseFilter<int> {
public:
    int source = -1;

    explicit SourceFilter(int v = -1) : source(v) {}
    QString getKey() const override { return QStringLiteral("source"); }
    int getValue() const override { return source; }
    static QString getTitle(int code);
};

// The shortest decimal text that reads back as `v`, always with a fraction digit (100 -> "100.0").
QString doubleToShortText(double v);
