#pragma once

#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

class DateFilter;
class User;

// A book's settings: the period rule that decides which days a "month" of the book covers.
// Rules: none (calendar month), "q", "y", "all", or "m<N>" for a month starting on day N.
class BookConfig {
public:
    std::optional<QString> range;
    int startDay = 1;

    BookConfig() = default;
    explicit BookConfig(const std::optional<QString>& rule) : range(rule) { setRangeValue(rule); }

    static std::optional<BookConfig> fromJson(const std::optional<Json>& map);
    Json toJson() const; // {"range": rule}, or null without a rule

    void setRangeValue(const std::optional<QString>& text);
    static std::optional<QString> buildRangeValue(int day);
    bool isCustomMonth() const { return range && range->startsWith(QLatin1Char('m')); }
    bool isAll() const { return range == QStringLiteral("all"); }

    // First and last second (both inclusive) of a month of a book.
    static QList<qint64> getTimeRangeInSec(int year, int month, const BookConfig* config);
    static QList<qint64> getTimeRangeByDateFilter(const DateFilter& filter, const BookConfig* config);
    struct DisplayOpts {
        bool simply = false;
    };
    static std::optional<QString> getRangDisplay(const BookConfig* config, int year, int month,
                                                 const DisplayOpts& opts);
};

// A member of a shared book.
class BookMember : public IBean {
public:
    QString primaryKey; // book id followed by the member's user id
    qint64 bookid = -1;
    QString id;
    std::optional<QString> name;
    std::optional<QString> avatar;

    BookMember() = default;
    BookMember(qint64 bookId, std::optional<QString> name, QString userId, std::optional<QString> avatar = {});

    static std::optional<BookMember> fromJson(const Json& map);
    Json toJson() const override;
    static BookMember fromUser(const User& user);
    static bool canRemoveMember(const QString& ownerId, const QString& memberId);
    static bool canQuitBook(const QString& ownerId, const QString& memberId);
};

// An entry of the book type list.
class BookType : public IBean {
public:
    std::optional<int> type;
    std::optional<QString> name;
    std::optional<QString> desc;
    std::optional<QString> icon;
    std::optional<QString> range;

    static std::optional<BookType> fromJson(const Json& map);
    Json toJson() const override;
};

// One ledger.
class Book : public IBean {
public:
    qint64 bookid = -1;
    QString userid;
    std::optional<QString> name;
    std::optional<QString> cover; // "-" and "--": a plain-colour cover
    qint64 createtime = 0;
    std::optional<int> sort = 0;
    std::optional<int> type;
    int visible = 1;
    int membercount = 1;
    std::optional<QString> typeName;
    std::optional<QString> memberId;
    std::optional<BookConfig> config;
    std::optional<QList<BookMember>> members; // read only

    Book() = default;
    Book(qint64 bookid, QString userid) : bookid(bookid), userid(std::move(userid)) {}

    // None for a null map; a malformed map is refused with a log line.
    static std::optional<Book> fromJson(const Json& map);
    Json toJson() const override;
    QString toString() const;

    // On the current resource host: a new region's host is used from the next call on.
    static QString DEFAULT_COVER();
    static QString CUSTOM_COVER_BG();
    static Book newDefaultBook();

    bool isVisible() const { return visible == 1; }
    bool isOwner() const;
    bool isBookOwner(const QString& userId) const { return userId == userid; }
    bool isMember() const;
    bool canUser(const QString& userId) const;
    QString getCover() const;
    bool isPureCover() const;
    static QString buildCoverImageUrl(const QString& key);
    // Width-to-height ratio of a book tile.
    static double getBookRatio(bool landscape, int columns);
};

Q_DECLARE_METATYPE(BookConfig)
Q_DECLARE_METATYPE(BookMember)
Q_DECLARE_METATYPE(BookType)
Q_DECLARE_METATYPE(Book)
