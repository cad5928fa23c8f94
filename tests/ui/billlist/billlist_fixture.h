/*
 * Supplies the bill list tests with bills, times and filters whose defaults agree, so a bill from
 * stored() is found through booksOf(-1), and with a fixture that empties the tables before each
 * test.
 */
#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "ui/bill/bill_fixture.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QDateTime>

// Bills of the filtered-list tests, stored in the test database of "u1".
namespace billlist_fixture {

// Gives seconds in local time. The noon default lets tests add a few seconds without leaving the
// day.
inline qint64 at(int y, int m, int d, int hour = 12) {
    return QDateTime(QDate(y, m, d), QTime(hour, 0)).toSecsSinceEpoch();
}

inline Bill stored(qint64 id, int type, double money, qint64 time, qint64 book = -1, const QString& user = "u1") {
    Bill b = bill_fixture::bill(type, money, id);
    b.userid = user;
    b.bookId = book;
    b.time = time;
    return b;
}

inline Bill flagged(Bill b, int flag) {
    b.setFlag(flag);
    return b;
}

inline std::shared_ptr<BookFilter> booksOf(qint64 bookId, const QString& user = "u1") {
    return std::make_shared<BookFilter>(Book(bookId, user));
}

inline DateFilter december2025() { return DateFilter::newMonthFilter({.month = 12, .year = 2025}); }

// Signed in as "u1"; the bills and categories of earlier tests are gone.
class BillListTest : public bill_fixture::SignedInBillTest {
protected:
    void SetUp() override {
        // The base class sets up first, and the tables are emptied before the test body writes its
        // rows.
        bill_fixture::SignedInBillTest::SetUp();
        DBProvider::db().database().exec(QStringLiteral("DELETE FROM user_bill"));
        DBProvider::db().database().exec(QStringLiteral("DELETE FROM category"));
    }
};

} // namespace billlist_fixture
