/*
 * Stores one bill as a whole row of user_bill. A write picks the replacing or the plain INSERT
 * statement, prepares it when it has no handle yet, binds the 23 values by position, runs it and
 * resets it for the next bill. The statements live as long as the writer, so a long run of bills
 * pays for parsing the SQL once per statement.
 */
#include "database/bill_row_writer.h"

#include "bean/bill.h"
#include "bean/json_utils.h"

#include <sqlite3.h>

namespace bill_row_writer_impl {

// Column order as in Bill::toJsonMap for the database.
constexpr const char* kColumns =
    " INTO \"user_bill\" (\"id\",\"userid\",\"bookid\",\"type\",\"remark\",\"money\",\"status\",\"cateid\",\"time\","
    "\"createtime\",\"updatetime\",\"assetid\",\"fromid\",\"targetid\",\"descinfo\",\"extra\",\"fromact\","
    "\"targetact\",\"packid\",\"platform\",\"username\",\"bookname\",\"images\") "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

} // namespace bill_row_writer_impl

BillRowWriter::BillRowWriter(zdb::Database& db) : _db(db) {}

void BillRowWriter::write(const Bill& b, bool replace) {
    zdb::Statement& statement = replace ? _replace : _insert;
    if (!statement.handle())
        statement = _db.prepare(QString::fromLatin1(replace ? "INSERT OR REPLACE" : "INSERT") +
                                QString::fromLatin1(bill_row_writer_impl::kColumns));
    sqlite3_stmt* st = statement.handle();
    // SQLite refuses new bindings on a statement that was stepped and not reset, as after a write
    // that ended early in step.
    sqlite3_reset(st);
    const auto check = [&](int rc) {
        if (rc != SQLITE_OK) _db.fail(rc);
    };
    const auto i64 = [&](int index, qint64 v) { check(sqlite3_bind_int64(st, index, v)); };
    const auto utf8 = [&](int index, const char* data, qsizetype size) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the buffers bound here can be gone
        // before the statement steps.
        check(sqlite3_bind_text64(st, index, data, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8));
    };
    const auto text = [&](int index, const QString& v) {
        const QByteArray bytes = v.toUtf8();
        // A null pointer would bind NULL: an empty text stays an empty text.
        utf8(index, bytes.isEmpty() ? "" : bytes.constData(), bytes.size());
    };
    const auto optText = [&](int index, const std::optional<QString>& v) {
        if (v)
            text(index, *v);
        else
            check(sqlite3_bind_null(st, index));
    };
    // The numbers are the places in kColumns, so a column added there shifts every number after
    // it. Bindings outlive a reset: each write must bind all 23, NULL included, or the previous
    // bill's value stays.
    i64(1, b.id);
    text(2, b.userid);
    i64(3, b.bookId);
    i64(4, b.type);
    optText(5, b.remark);
    check(sqlite3_bind_double(st, 6, b.money));
    i64(7, b.status);
    if (b.cateid)
        i64(8, *b.cateid);
    else
        check(sqlite3_bind_null(st, 8));
    i64(9, b.time);
    i64(10, b.createtime);
    i64(11, b.updatetime);
    i64(12, b.assetid);
    i64(13, b.fromid);
    i64(14, b.targetid);
    optText(15, b.descinfo);
    // The record path stores the extra as JSON text, "null" for none.
    const Json extra = json_utils::convert_to_json(b.extra ? &*b.extra : static_cast<const BillExtra*>(nullptr), true);
    const std::string& extraText = extra.get_ref<const std::string&>();
    utf8(16, extraText.data(), qsizetype(extraText.size()));
    optText(17, b.fromact);
    optText(18, b.targetact);
    i64(19, b.packId);
    i64(20, b.platform);
    optText(21, b.userName());
    optText(22, b.bookName());
    // A bill without images stores NULL, not an empty JSON list.
    if (b.hasImages()) {
        const std::string images = json_utils::jstrList(b.images).dump();
        utf8(23, images.data(), qsizetype(images.size()));
    } else {
        check(sqlite3_bind_null(st, 23));
    }
    statement.step();
    sqlite3_reset(st);
}
