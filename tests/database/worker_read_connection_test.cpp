/*
 * Checks that a thread with its own WorkerReadConnection reads through it and has an insert
 * refused, while the main thread stays on the shared connection. The main thread saves a category
 * and a bill, then a worker opens the same file by its path, lists the bills and tries to insert
 * another. What the worker saw is kept in locals and asserted after the join.
 */
#include "db_fixture.h"

#include "bean/bill.h"
#include "bean/category.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/worker_read_connection.h"

#include <thread>

// A worker's own read-only connection: the DAOs of that thread read the file through it and
// cannot write; other threads keep the shared connection.
TEST_F(DbTest, AWorkersOwnConnectionReadsTheCommittedBillsAndWritesNothing) {
    userId = QStringLiteral("u1");
    Category food(QStringLiteral("Food"), 0);
    food.id = 7;
    food.parentId = -1;
    food.level = 1;
    food.bookId = -1;
    food.userid = userId;
    CategoryDao().saveAll({food});
    Bill b;
    b.id = 1;
    b.userid = userId;
    b.time = 100;
    b.status = 1;
    b.cateid = 7;
    BillDao().insertOrReplace(b);
    const QString path = db().path();

    QList<Bill> read;
    bool writeRefused = false;
    bool sharedOnWorker = true;
    std::thread worker([&] {
        WorkerReadConnection own(path);
        // Starts as true and turns false only if the provider hands this thread its own
        // connection.
        sharedOnWorker = &DBProvider::db().database() != WorkerReadConnection::current();
        BillDao::TimeOptions o;
        read = BillDao().listByTime(userId, {-1}, 0, 1000, o);
        Bill other = b;
        other.id = 2;
        try {
            BillDao().insertOrReplace(other);
        } catch (const std::exception&) {
            writeRefused = true;
        }
    });
    worker.join();
    EXPECT_FALSE(sharedOnWorker) << "the worker's DAOs use its own connection";
    ASSERT_EQ(read.size(), 1);
    ASSERT_TRUE(read.first().category);
    EXPECT_EQ(read.first().category->name.value_or(QString()), QStringLiteral("Food"));
    EXPECT_TRUE(writeRefused) << "the connection is read-only";
    EXPECT_FALSE(BillDao().findById(2));
    EXPECT_EQ(WorkerReadConnection::current(), nullptr) << "this thread keeps the shared connection";
    EXPECT_TRUE(BillDao().findById(1));
}
