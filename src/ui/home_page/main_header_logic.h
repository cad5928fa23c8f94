#pragma once

#include <QtCore/QString>
#include <optional>

class DateFilter;
class HomePageDataList;

// What the home header card shows: the cover rule and the texts of the period.
namespace main_header_logic {

// The cover: the default cover signed out, else the one set on the card, else the book's.
QString coverOf(bool signedIn, const std::optional<QString>& setCover, const QString& bookCover,
                const QString& defaultCover);
// A picture is drawn unless the cover is empty or one of the plain covers "-" and "--".
bool hasImage(const QString& cover);

struct Texts {
    QString balanceLabel;
    QString balance;
    QString line; // income and expense
    QString a11y;
};
// Labels by the period's shape (month, year, else all), amounts with the currency sign; a missing
// list counts as empty.
Texts texts(const DateFilter& period, const HomePageDataList* data, const QString& currencySign);

} // namespace main_header_logic
