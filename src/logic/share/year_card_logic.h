#pragma once

#include "bean/category.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class BookFilter;
class DateFilter;
class Installment;
class TimeRangeStatistics;

// Rules of the yearly report card.
namespace year_card_logic {

// The year whose report is offered for this period on `today`, or -1: a whole past year through
// January of the next, the running year from December 25.
int shareVisibleYear(const DateFilter& period, const QDate& today);

// One tile of the card: its picture, figure and label.
struct CardDataItem {
    QString icon;
    QString value;
    QString title;
};

// The figures of one year's card.
struct YearCardConfig {
    int year = 0;
    double incomeTotal = -1;
    double expenseTotal = -1;
    qint64 billCount = 0;
    std::optional<Category> maxCategory;
    std::optional<Category> minCategory;
    qint64 regTime = 0; // seconds
    int regDays = 0;
    int dataView = 1; // 1 totals shown, 2 hidden
    double maxSpend = 0.0;
    double minSpend = 0.0;
    int recordDays = 0;

    // From the year's statistics (its bills kept); the registration as given.
    static YearCardConfig fromTimeRangeStat(int year, const TimeRangeStatistics& result, qint64 regTime, int regDays);

    struct Verdict {
        QString title;
        QString hint;
        QString icon;
    };
    // By income less expense: a surplus above 10,000, a shortfall of 10,000 or more, or even.
    Verdict getType() const;
    // The tiles in their order; the totals only while shown.
    QList<CardDataItem> getItems() const;
};

// The largest plan started in the year among the chosen books (amount and fee) raises the
// largest expense when above it.
void applyInstallments(YearCardConfig& config, const QList<Installment>& plans, const BookFilter& books);

// "2.5M" above a million, else the ordinary money form.
QString beautyValue(double amount);

// The colours of one card look.
struct YearCardTheme {
    QString name;
    QColor main;
    QColor bg;
    std::optional<QColor> text;
    QColor secondaryText;
    std::optional<QColor> footerBg;
    std::optional<QColor> tileBg;
};
QList<YearCardTheme> themes();
// Wraps round the five looks.
YearCardTheme getTheme(int index);
// The dark bar under the card, the same in every look.
QColor barColor();

// "Zelvo-ShareCard-<year of today>.jpg".
QString getSavedFileName(const QDate& today);
// The image format a file name's suffix names ("JPG" for .jpg and .jpeg, "PNG" otherwise).
const char* imageFormatOf(const QString& path);

} // namespace year_card_logic
