#pragma once

#include "bean/book.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The book form without its widgets: the name checks, the display mode and month start day,
// the type, the values sent and what a saved book tells the other screens.
class BookSubmitLogic {
public:
    static constexpr int kMaxNameLength = 24;
    static constexpr int kMaxStartDay = 28;
    enum class Mode { Monthly, Quarterly, Annual, All };

    explicit BookSubmitLogic(std::optional<Book> editBook = std::nullopt);

    std::optional<QString> rule() const { return _config ? _config->range : std::nullopt; }
    int shownStartDay() const { return _startDay; }
    const std::optional<BookType>& type() const { return _type; }

    Mode mode() const;
    static QString modeTitle(Mode m);
    // The start-day row shows for calendar and custom months.
    bool showsStartDay() const;

    // The mode sheet's rows: 0 Monthly (calendar months), 1 Annual, 2 All Time.
    void chooseMode(int option);
    // Day 1 is calendar months (no rule); 2 to 28 a month starting that day.
    void chooseStartDay(int day);
    void chooseType(const BookType& type);

    // The toast of a refused name (after trimming), none for a good one.
    static std::optional<QString> nameError(const QString& name);
    // "v" of book/submit, in its order.
    nlohmann::ordered_json values(const QString& name, const std::optional<QString>& cover) const;

    // Sends the form; on success stores the book, tells the other screens and gives it.
    // None when the name is refused (toast) or the server refused.
    QCoro::Task<std::optional<Book>> save(QString name, std::optional<QString> cover);
    bool saving() const { return _saving; }

private:
    std::optional<Book> _edit;
    std::optional<BookConfig> _config;
    std::optional<BookType> _type;
    int _startDay = 1;
    bool _saving = false;
};
