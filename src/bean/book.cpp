/*
 * Converts books, their members and book types from and to JSON, and turns a book's period rule
 * into dates. A malformed map is logged and answered with none, so callers see no exception from
 * the fromJson functions' own checks. The rule text passes through setRangeValue, which derives
 * startDay; the time range and its label are both computed from that day. Ownership and membership
 * are judged against the user logged in at the moment of the call.
 */
#include "bean/book.h"

#include "bean/bean_env.h"
#include "bean/filter/date_filter.h"
#include "bean/user.h"
#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/date_utils.h"

#include <QtCore/QDate>

using namespace json_utils;

namespace book_impl {
// Day `day` of month `month` of `year`, overflowing months and days rolling on as in calendar
// arithmetic (month 13 is January of the next year, day 0 the last day of the month before).
QDate bookNormDate(int year, int month, int day) { return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1); }
} // namespace book_impl

using namespace book_impl;

// ---- BookConfig

std::optional<BookConfig> BookConfig::fromJson(const std::optional<Json>& map) {
    // An empty map gives no config at all, while a map with other keys but no "range" gives a
    // config without a rule.
    if (!map || !map->is_object() || map->empty()) return std::nullopt;
    return BookConfig(optStr(*map, "range"));
}

Json BookConfig::toJson() const {
    if (!range || range->isEmpty()) return nullptr;
    Json j = Json::object();
    j["range"] = range->toStdString();
    return j;
}

void BookConfig::setRangeValue(const std::optional<QString>& text) {
    // Reset first, so that a rule without a day of its own does not keep the start day of the rule
    // before it.
    startDay = 1;
    if (text == QStringLiteral("q") || text == QStringLiteral("y") || text == QStringLiteral("all")) {
        range = text;
        return;
    }
    if (!text || !text->startsWith(QLatin1Char('m'))) {
        range = std::nullopt;
        return;
    }
    bool ok = false;
    // The digits after the "m" are the day: "m15" gives 15.
    const int n = text->mid(1).toInt(&ok);
    if (!ok || n <= 1) return;
    range = text;
    startDay = n;
}

// Builds the text that setRangeValue reads: 15 becomes "m15". Day 1 or less needs no rule, as the
// calendar month already starts there.
std::optional<QString> BookConfig::buildRangeValue(int day) {
    if (day > 1) return QStringLiteral("m") + QString::number(day);
    return std::nullopt;
}

// With "m15", March 2024 runs from the start of 15 March to the last second of 14 April. Without a
// config the month starts on day 1.
QList<qint64> BookConfig::getTimeRangeInSec(int year, int month, const BookConfig* config) {
    const int d = config ? config->startDay : 1;
    const qint64 start = date_utils::startOfDate(bookNormDate(year, month, d));
    // The end is taken from the next month's start, so neighbouring months neither overlap nor
    // leave a gap, even where the day does not exist: with day 31, February 2023 starts on 3 March
    // and ends on 30 March. For December, month 13 rolls on to January.
    const qint64 end = date_utils::startOfDate(bookNormDate(year, month + 1, d)) - 1;
    return {start, end};
}

QList<qint64> BookConfig::getTimeRangeByDateFilter(const DateFilter& filter, const BookConfig* config) {
    // The book's rule applies only when the filter names both a year and a month; otherwise the
    // filter's own bounds are used and config is ignored.
    if (filter.year > 0 && filter.month > 0) return getTimeRangeInSec(filter.year, filter.month, config);
    return {filter.getStartDayInSec(), filter.getEndDayInSec()};
}

std::optional<QString> BookConfig::getRangDisplay(const BookConfig* config, int year, int month,
                                                  const DisplayOpts& opts) {
    // A calendar month and the "q", "y" and "all" rules have no label.
    if (!config || !config->isCustomMonth()) return std::nullopt;
    const QDate start = bookNormDate(year, month, config->startDay);
    // The last day shown is the one before the next period starts: for "m15" and March it is 14
    // April, matching the inclusive end of getTimeRangeInSec.
    const QDate end = bookNormDate(year, month + 1, config->startDay - 1);
    // The simple form leaves out the year.
    const char* skeleton = opts.simply ? "MMMd" : "yMd";
    return DateTimeExtension::formatSkeleton(start.startOfDay(), skeleton) + QStringLiteral(" ~ ") +
           DateTimeExtension::formatSkeleton(end.startOfDay(), skeleton);
}

// ---- BookMember

BookMember::BookMember(qint64 bookId, std::optional<QString> name, QString userId, std::optional<QString> avatar)
    : primaryKey(QString::number(bookId) + userId), bookid(bookId), id(std::move(userId)), name(std::move(name)),
      avatar(std::move(avatar)) {}

std::optional<BookMember> BookMember::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "book member")) return std::nullopt;
    // A null member is skipped silently; other values that are not maps throw below, so that the
    // catch logs them like a missing required field.
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("member is not a map");
        return BookMember(reqInt(map, "bookid"), optStr(map, "name"), reqStr(map, "id"), optStr(map, "avatar"));
    } catch (const std::exception& e) {
        logRefused("book member", e);
        return std::nullopt;
    }
}

Json BookMember::toJson() const {
    Json j = Json::object();
    j["pkey"] = primaryKey.toStdString();
    j["bookid"] = bookid;
    j["id"] = id.toStdString();
    j["name"] = jstr(name);
    j["avatar"] = jstr(avatar);
    return j;
}

// No book is known here, so the id is -1 and becomes part of the primary key: user "u7" gets
// "-1u7".
BookMember BookMember::fromUser(const User& user) { return BookMember(-1, user.name, user.id, user.avatar); }

// Only the owner may remove members, and not themselves.
bool BookMember::canRemoveMember(const QString& ownerId, const QString& memberId) {
    const QString me = BeanEnv::loginUserId();
    return me == ownerId && me != memberId;
}

// Users may only take themselves out, and the owner cannot quit.
bool BookMember::canQuitBook(const QString& ownerId, const QString& memberId) {
    return BeanEnv::loginUserId() == memberId && memberId != ownerId;
}

// ---- BookType

std::optional<BookType> BookType::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "book type")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("book type is not a map");
        BookType t;
        t.type = optInt32(map, "type");
        t.name = optStr(map, "name");
        t.desc = optStr(map, "desc");
        t.icon = optStr(map, "icon");
        t.range = optStr(map, "range");
        return t;
    } catch (const std::exception& e) {
        logRefused("book type", e);
        return std::nullopt;
    }
}

Json BookType::toJson() const {
    Json j = Json::object();
    j["type"] = jopt(type);
    j["name"] = jstr(name);
    j["desc"] = jstr(desc);
    j["icon"] = jstr(icon);
    j["range"] = jstr(range);
    return j;
}

// ---- Book

std::optional<Book> Book::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "book")) return std::nullopt;
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("book is not a map");
        Book b;
        // A missing "members" key leaves the field unset, whereas null or an empty array gives an
        // empty list. Any other type refuses the whole book.
        if (const Json* members = find(map, "members")) {
            if (!members->is_null() && !members->is_array()) throw BeanError("\"members\" is not a list");
            QList<BookMember> list;
            if (members->is_array()) {
                for (const Json& item : *members) {
                    // A refused member is left out without losing the book or the other members.
                    if (auto m = BookMember::fromJson(item)) list.append(std::move(*m));
                }
            }
            b.members = std::move(list);
        }
        // The config travels as JSON text inside the book's map, so it is parsed a second time
        // here.
        b.config = BookConfig::fromJson(string_to_map(get(map, "config")));
        b.bookid = reqInt(map, "bookid");
        b.userid = reqStr(map, "userid");
        b.createtime = intOr(map, "createtime", 0);
        b.sort = optInt32(map, "sort");
        b.type = optInt32(map, "type");
        // A book sent without the flag counts as visible.
        b.visible = intOr32(map, "visible", 1);
        b.membercount = intOr32(map, "membercount", 1);
        b.name = optStr(map, "name");
        b.cover = optStr(map, "cover");
        b.typeName = optStr(map, "typename");
        b.memberId = optStr(map, "memberid");
        return b;
    } catch (const std::exception& e) {
        logRefused("book", e);
        return std::nullopt;
    }
}

// Members are not written, so a book read back from this JSON has none.
Json Book::toJson() const {
    Json j = Json::object();
    j["bookid"] = bookid;
    j["userid"] = userid.toStdString();
    j["name"] = jstr(name);
    j["cover"] = jstr(cover);
    j["createtime"] = createtime;
    j["sort"] = jopt(sort);
    j["type"] = jopt(type);
    j["visible"] = visible;
    j["membercount"] = membercount;
    j["typename"] = jstr(typeName);
    j["memberid"] = jstr(memberId);
    // Written as a string, not a nested map: "m15" becomes the text {"range":"m15"}. A missing
    // config and one without a rule both give the text "null".
    j["config"] = config ? Json(config->toJson().dump()) : Json("null");
    return j;
}

QString Book::toString() const {
    auto s = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    return QStringLiteral("bookid=") + QString::number(bookid) + QStringLiteral("; name=") + s(name) +
           QStringLiteral("; config=") + s(config ? config->range : std::nullopt) + QStringLiteral("; cover=") +
           s(cover);
}

QString Book::DEFAULT_COVER() {
    return ports::resUrl(QStringLiteral("headerimages2/book_cover_default.jpg!headerimages2"));
}

QString Book::CUSTOM_COVER_BG() { return ports::resUrl(QStringLiteral("custom_book_cover.jpg!headerimages2")); }

Book Book::newDefaultBook() {
    // The new book belongs to the logged-in user and carries -1 as its id.
    Book b(-1, BeanEnv::loginUserId());
    b.name = S::of().book_default_name();
    b.visible = 1;
    b.membercount = 1;
    b.cover = ports::defaultBookCover(DEFAULT_COVER());
    b.typeName = S::of().book_type_richang();
    return b;
}

bool Book::isOwner() const { return BeanEnv::loginUserId() == userid; }

bool Book::isMember() const {
    // The owner is not a member, even when memberId holds the owner's own id.
    if (isOwner()) return false;
    return memberId && *memberId == BeanEnv::loginUserId();
}

// Unlike isMember, this takes any user's id and accepts the owner as well.
bool Book::canUser(const QString& userId) const { return userId == userid || (memberId && *memberId == userId); }

QString Book::getCover() const { return cover && !cover->isEmpty() ? *cover : DEFAULT_COVER(); }

bool Book::isPureCover() const {
    // A missing or empty cover turns into the default image's URL here, so it does not count as a
    // plain colour.
    const QString c = getCover();
    return c == QStringLiteral("--") || c == QStringLiteral("-");
}

QString Book::buildCoverImageUrl(const QString& key) {
    return ports::publicImageHost() + key + QStringLiteral("!headimages");
}

double Book::getBookRatio(bool landscape, int columns) {
    // Orientation matters only for a single column; every other column count gives 2.
    if (columns != 1) return 2;
    return landscape ? 4 : 2.4785714285714286;
}
