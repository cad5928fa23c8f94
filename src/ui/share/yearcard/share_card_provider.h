#pragma once

#include "bean/book.h"
#include "bean/stat/time_range_statistics.h"
#include "logic/share/year_card_logic.h"

#include <QtCore/QList>

#include <optional>

class BookFilter;

// What the yearly card is made from: the year, its statistics (bills kept) and the chosen books.
struct ShareCardParams {
    int year = -1;
    TimeRangeStatistics result;
    QList<Book> books;
};

namespace share_card {

// The card's figures for the signed-in user, with the year's installment plans of the chosen
// books; none when nobody is signed in.
std::optional<year_card_logic::YearCardConfig> load(const ShareCardParams& params);

} // namespace share_card
