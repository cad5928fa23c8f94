#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Server calls about books: the list and the record, order, visibility, the period setting,
// members and invitation codes, book types and covers, and the two book-wide bill operations.
class BookAPI {
public:
    using Json = nlohmann::ordered_json;

    // "v" of book/submit: the trimmed name, the cover, the type when one was chosen, the book id
    // when an existing book is edited, and the period rule (null when none).
    static Json buildSubmitValues(const QString& name, const std::optional<QString>& cover, std::optional<int> type,
                                  std::optional<qint64> bookId, const std::optional<QString>& range);

    QCoro::Task<APIResult> list(const QString& uid, int type);             // QList<Book>
    QCoro::Task<APIResult> submit(const QString& uid, const Json& values); // Book
    QCoro::Task<APIResult> deleteBook(const QString& uid, qint64 bookId);
    QCoro::Task<APIResult> copy(const QString& uid, qint64 bookId); // Book
    QCoro::Task<APIResult> reorder(const QString& uid, const QList<qint64>& bookIds);
    QCoro::Task<APIResult> changeVisible(const QString& uid, qint64 bookId);
    QCoro::Task<APIResult> saveConfig(const QString& uid, qint64 bookId, const std::optional<QString>& range);
    QCoro::Task<APIResult> members(const QString& uid, qint64 bookId); // QList<BookMember>
    QCoro::Task<APIResult> removeMember(const QString& uid, qint64 bookId, const QString& memberId);
    QCoro::Task<APIResult> getInviteCode(const QString& uid, qint64 bookId);           // QString
    QCoro::Task<APIResult> getBookInfoByCode(const QString& uid, const QString& code); // Book
    QCoro::Task<APIResult> joinBookByCode(const QString& uid, const QString& code);    // Book
    QCoro::Task<APIResult> typeList();                                                 // QList<BookType>
    QCoro::Task<APIResult> coverList();                                                // QStringList
    QCoro::Task<APIResult> clearBook(const QString& uid, qint64 bookId, qint64 start, qint64 end);
    QCoro::Task<APIResult> migrateBook(const QString& uid, qint64 sourceBookId, qint64 targetBookId);
};
