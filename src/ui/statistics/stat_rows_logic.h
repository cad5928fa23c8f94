#pragma once

#include <QtCore/QString>

#include <optional>

// What the statistics rows show: a category's share of its side and the change against the
// period before, and the figures of a report row.
namespace stat_rows {

// value / total, 0 when the total is not positive.
double share(double value, double total);
// " 25.0%", " 33.33%", " <2%" below 2 %.
QString shareText(double share);
// The filled part of the row's bar: the share, at least 0.01 for a share below 0.5 %.
double barFraction(double share);

struct CompareBadge {
    bool rose = false;
    QString text;       // the change without sign, in money form
    int colourType = 0; // the bill type whose colour the badge takes
};
// The change of a row against the period before; none when less than 0.01. `side` is the
// row's side (1 income, 0 expense): a rise takes its own side's colour, a fall the other's.
std::optional<CompareBadge> compareBadge(int side, double value, double previous, const QString& sign);

// A report figure: above 1,000,000 in millions with "M".
QString reportValue(double amount, const QString& sign);
// The balance column: "+" before a positive balance.
QString balanceText(double balance, const QString& sign);
// Income's colour for a positive balance, else the expense colour.
int balanceColourType(double balance);

} // namespace stat_rows
