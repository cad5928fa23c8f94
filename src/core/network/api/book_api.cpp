/*
 * Builds and posts the requests about books, their members and invitation codes, and the
 * catalogues of types and covers. Each method fills a CommonRequest, sets a parser through the
 * withParser helper when the answer carries data to read, and returns the task of post(). For a
 * save, the caller makes the values with buildSubmitValues first and hands them to submit. Saving,
 * copying, looking up by code and joining share BookParser, so all four expect the book under "v".
 */
#include "core/network/api/book_api.h"

#include "bean/book.h"
#include "core/network/abs_request.h"
#include "core/network/parser/abs_parser.h"

namespace book_api_impl {

using Json = nlohmann::ordered_json;

class BookListParser : public AbsListParser<Book> {
public:
    // An item that is not an object gives none before Book::fromJson is tried; the two list
    // parsers below work the same way.
    std::optional<Book> parseItem(const Json& item) override {
        if (!item.is_object()) return std::nullopt;
        return Book::fromJson(item);
    }
};

class BookTypeListParser : public AbsListParser<BookType> {
public:
    std::optional<BookType> parseItem(const Json& item) override {
        if (!item.is_object()) return std::nullopt;
        return BookType::fromJson(item);
    }
};

class BookMemberListParser : public AbsListParser<BookMember> {
public:
    std::optional<BookMember> parseItem(const Json& item) override {
        if (!item.is_object()) return std::nullopt;
        return BookMember::fromJson(item);
    }
};

// The book under "v": none when the answer has no "v"; a "v" that is no book is a failure.
class BookParser : public AbsParser<Book> {
public:
    // None and an exception are separate outcomes: {"v": null} and {} give none, while {"v": 5},
    // missing data or an object that Book::fromJson cannot read throws ParseError.
    std::optional<Book> parse(const Json* data) override {
        if (!data || !data->is_object()) throw ParseError("the answer has no data");
        auto v = data->find("v");
        if (v == data->end() || v->is_null()) return std::nullopt;
        if (!v->is_object()) throw ParseError("\"v\" is not a book");
        std::optional<Book> book = Book::fromJson(*v);
        if (!book) throw ParseError("\"v\" is not a readable book");
        return book;
    }
};

// Takes the request by reference and returns the same one, so post() can be chained. A temporary
// cannot bind to it, which is why the methods that parse name their request first.
template <class P>
CommonRequest& withParser(CommonRequest& r) {
    r.parser = std::make_shared<P>();
    return r;
}

} // namespace book_api_impl

using namespace book_api_impl;

Json BookAPI::buildSubmitValues(const QString& name, const std::optional<QString>& cover, std::optional<int> type,
                                std::optional<qint64> bookId, const std::optional<QString>& range) {
    Json v = Json::object();
    v["name"] = name.trimmed().toStdString();
    // The cover key is sent even without a cover, as null, whereas type and book id are left out
    // when not set.
    v["cover"] = cover ? Json(cover->toStdString()) : Json(nullptr);
    if (type) v["type"] = *type;
    if (bookId) v["bookid"] = *bookId;
    // A missing rule and an empty one both become null. The name " Trip " with nothing else set
    // gives {"name": "Trip", "cover": null, "range": null}.
    v["range"] = range && !range->isEmpty() ? Json(range->toStdString()) : Json(nullptr);
    return v;
}

QCoro::Task<APIResult> BookAPI::list(const QString& uid, int type) {
    CommonRequest r("book", "list");
    r.userId(uid).type(type);
    return withParser<BookListParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::submit(const QString& uid, const Json& values) {
    CommonRequest r("book", "submit");
    r.userId(uid).value(values);
    return withParser<BookParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::deleteBook(const QString& uid, qint64 bookId) {
    return CommonRequest("book", "delete").userId(uid).bookId(bookId).post();
}

QCoro::Task<APIResult> BookAPI::copy(const QString& uid, qint64 bookId) {
    CommonRequest r("book", "copy");
    // The book to copy goes as the request's value, not through bookId() as in deleteBook.
    r.userId(uid).value(bookId);
    return withParser<BookParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::reorder(const QString& uid, const QList<qint64>& bookIds) {
    return CommonRequest("book", "reorder").userId(uid).value(bookIds).post();
}

QCoro::Task<APIResult> BookAPI::changeVisible(const QString& uid, qint64 bookId) {
    return CommonRequest("book", "visible").userId(uid).bookId(bookId).post();
}

QCoro::Task<APIResult> BookAPI::saveConfig(const QString& uid, qint64 bookId, const std::optional<QString>& range) {
    // Uses the same rule as buildSubmitValues: no range or an empty one is sent as an explicit
    // null.
    const Json config = {{"range", range && !range->isEmpty() ? Json(range->toStdString()) : Json(nullptr)}};
    return CommonRequest("book", "config").userId(uid).dataId(bookId).value(config).post();
}

QCoro::Task<APIResult> BookAPI::members(const QString& uid, qint64 bookId) {
    CommonRequest r("book", "members");
    r.userId(uid).bookId(bookId);
    return withParser<BookMemberListParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::removeMember(const QString& uid, qint64 bookId, const QString& memberId) {
    // Removing a member uses the "quit" action, with the member's id as the value.
    return CommonRequest("book", "quit").userId(uid).bookId(bookId).value(memberId).post();
}

QCoro::Task<APIResult> BookAPI::getInviteCode(const QString& uid, qint64 bookId) {
    CommonRequest r("book", "invitecode");
    r.userId(uid).bookId(bookId);
    return withParser<StringValueParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::getBookInfoByCode(const QString& uid, const QString& code) {
    CommonRequest r("book", "infobycode");
    // Trimmed so that blanks around a typed or pasted code are not sent as part of it.
    r.userId(uid).value(code.trimmed());
    return withParser<BookParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::joinBookByCode(const QString& uid, const QString& code) {
    CommonRequest r("book", "addbycode");
    r.userId(uid).value(code);
    return withParser<BookParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::typeList() {
    CommonRequest r("book", "typeList");
    return withParser<BookTypeListParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::coverList() {
    // The covers come from the "settings" controller, and like typeList this request carries no
    // user id.
    CommonRequest r("settings", "headimages");
    return withParser<StringListParser>(r).post();
}

QCoro::Task<APIResult> BookAPI::clearBook(const QString& uid, qint64 bookId, qint64 start, qint64 end) {
    // Posted to the "data" controller, with the bounds passed on as given; their order is not
    // checked here.
    return CommonRequest("data", "clearbook").userId(uid).bookId(bookId).param("start", start).param("end", end).post();
}

QCoro::Task<APIResult> BookAPI::migrateBook(const QString& uid, qint64 sourceBookId, qint64 targetBookId) {
    CommonRequest r("data", "mergebook");
    // The two ids are not interchangeable: the source goes as the book id and the target as the
    // data id. Swapping them would reverse the merge.
    r.userId(uid).bookId(sourceBookId).dataId(targetBookId);
    r.silent = true;
    return r.post();
}
