#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The rules of the statistics chart cards: the stored chart mode and its default, the series a
// card starts with and the series switches.
namespace chart_wrapper {

inline constexpr const char* kModeKey = "stat_chart_mode";
inline constexpr int kBars = 1;
inline constexpr int kLines = 0;

enum class CardKind { Day, Month, Year };

// Bars for nobody signed in or a user registered after 2022-12-12 00:00:00 local; else lines.
int defaultMode(bool signedIn, std::optional<qint64> registrationSeconds);
// The stored mode, else the default for the user signed in now.
int readMode();
// 1 when it was 0, else 0; stored at once.
int toggleMode(int mode);

// 0 for the day and month cards when the period has expense, else 1; the year card -1.
int initialSeries(CardKind kind, double totalSpend);

struct SwitchEntry {
    QString label;
    int series;
};
// Day: Expense, Income, All; month and year: Expense, Income, Balance, All.
QList<SwitchEntry> switchEntries(CardKind kind);
int selectedIndex(CardKind kind, int series);
int seriesAt(CardKind kind, int index);

} // namespace chart_wrapper
