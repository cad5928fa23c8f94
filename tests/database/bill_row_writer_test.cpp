/*
 * Stores a set of varied bills through three write paths of BillDao and compares the resulting
 * rows column by column, as SQL type, bytes and literal. The row that saveAllRows makes from
 * toDbJson is the reference; saveAll and savePullResult must match it, both on an empty table and
 * over an older row. Two further tests take a pulled page as a whole: how it settles repeated ids
 * against a waiting local change, and that an error inside it leaves the table as it was.
 */
#include "db_fixture.h"

#include "database/bill_dao.h"

namespace bill_row_writer_test_impl {

Bill plain(qint64 id) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.time = 1'700'000'000;
    b.createtime = 1'700'000'000;
    b.updatetime = 1'700'000'100;
    b.money = 12.34;
    b.status = 1;
    return b;
}

// Bills that use every column in its different forms: nulls, empty and non-Latin texts, whole,
// negative and large amounts, extras with tags, currencies and linked bills.
QList<Bill> variedBills() {
    QList<Bill> out;

    Bill bare;
    bare.id = 1; // every field at its default; the user id a null text
    out << bare;

    Bill full = plain(2);
    // Above 2^53 but within qint64: passed through a double, this id would lose its last digit and
    // the rows would differ.
    full.bookId = 7'300'000'000'000'000'001;
    full.type = Bill::Transfer;
    full.remark = QString::fromUtf8("午饭 🍜 \"quoted\" 'single'");
    full.cateid = 31;
    full.assetid = 4;
    full.fromid = 4;
    full.targetid = 5;
    full.descinfo = QString::fromUtf8("现金->招商银行");
    full.fromact = QString::fromUtf8("现金");
    full.targetact = QString::fromUtf8("银行卡");
    full.packId = 9;
    full.platform = Bill::FromAutoRecord;
    full.images = QStringList{"a.jpg", QString::fromUtf8("图片/b.png")};
    full.setUserName(QString::fromUtf8("张三"));
    full.setBookName(QString::fromUtf8("家庭账本"));
    BillExtra extra;
    extra.transfee = 1.5;
    extra.flag = BillExtra::NotCount | BillExtra::NotBudget;
    extra.rfds = IdAmountMap{{11, 2.5}, {12, 0.01}};
    extra.bxs = IdAmountMap{{13, 100.0}};
    extra.tagIDs = QStringList{"t1", QString::fromUtf8("标签")};
    extra.curr = CurrencyExtra{.srcSymbol = "JPY",
                               .srcValue = 1200,
                               .targetSymbol = "CNY",
                               .targetValue = 58.37,
                               .baseSymbol = "CNY",
                               .baseValue = 58.37};
    full.extra = extra;
    out << full;

    Bill empties = plain(3);
    empties.userid = "";
    empties.remark = "";
    empties.descinfo = "";
    empties.fromact = "";
    empties.images = QStringList{}; // stored as none
    empties.setUserName(QString(""));
    empties.extra = BillExtra{}; // an extra of defaults is still written out
    out << empties;

    Bill whole = plain(-4);
    // storedRow prints typeof, so an amount bound as the integer 100 on one path and as the real
    // 100.0 on another shows wherever the column keeps the two apart.
    whole.money = 100.0;
    whole.cateid = std::nullopt;
    whole.status = 2;
    out << whole;

    Bill odd = plain(5'000'000'000'000'000'005);
    odd.money = -0.01;
    odd.type = Bill::Refund;
    // A writer that measured the text up to its first zero would keep only "a". The surrogate has
    // no valid UTF-8 form, so the paths must replace it in the same way.
    odd.remark = QString("a") + QChar(0) + QString("b") + QChar(0xD800); // a zero and a lone surrogate
    BillExtra curr;
    // Exact as a double, but it needs 14 significant digits when written as text; fewer would drop
    // the half.
    curr.curr = CurrencyExtra{.srcSymbol = "USD", .srcValue = 1e12 + 0.5};
    odd.extra = curr;
    out << odd;

    Bill deleted = plain(6);
    deleted.status = 0;
    deleted.money = 123456789.125;
    out << deleted;
    return out;
}

} // namespace bill_row_writer_test_impl

using namespace bill_row_writer_test_impl;

class BillRowWriterTest : public DbTest {
protected:
    // Every column of the row as kind, bytes and SQL literal; empty when there is no row.
    QStringList storedRow(qint64 id) {
        QStringList parts;
        for (const auto& c : db().query("PRAGMA table_info(user_bill)")) {
            const QString name = QString::fromStdString(c["name"].get<std::string>());
            // typeof, hex and quote each turn NULL into text, which keeps the whole || chain from
            // becoming NULL: a null remark reads remark=null::NULL, an empty one remark=text::''.
            // hex also shows the bytes behind a zero character, where quote stops.
            parts << QString("'%1='||typeof(%1)||':'||hex(%1)||':'||quote(%1) AS c%2").arg(name).arg(parts.size());
        }
        QStringList out;
        for (const auto& r : db().query("SELECT " + parts.join(',') + " FROM user_bill WHERE id=?", {id}))
            for (auto it = r.begin(); it != r.end(); ++it)
                out << QString::fromStdString(it.value().get<std::string>());
        return out;
    }

    // Puts the table back to one older row of this id (tags set) or to no row at all.
    void prepare(qint64 id, bool withOlderRow) {
        db().execute("DELETE FROM user_bill");
        // A column that is filled here but left alone by a writer keeps its older value, so
        // saveAll and savePullResult must treat such columns as saveAllRows does.
        if (withOlderRow)
            db().execute("INSERT INTO user_bill (id, userid, money, status, remark, tags, extra) "
                         "VALUES (?, 'other', 1, 1, 'older', '[\"x\"]', '{\"flag\":1}')",
                         {id});
    }

    BillDao dao;
};

TEST_F(BillRowWriterTest, StoresTheRowsOfTheRecordPath) {
    for (const Bill& b : variedBills()) {
        for (const bool withOlderRow : {false, true}) {
            SCOPED_TRACE(
                QString("bill %1, %2").arg(b.id).arg(withOlderRow ? "over an older row" : "new").toStdString());
            prepare(b.id, withOlderRow);
            dao.saveAllRows({b.toDbJson()}); // the generic record-to-columns path
            const QStringList expected = storedRow(b.id);
            // Two missing rows would compare equal, so the reference row has to exist first.
            ASSERT_FALSE(expected.isEmpty());

            prepare(b.id, withOlderRow);
            dao.saveAll({b});
            EXPECT_EQ(storedRow(b.id), expected) << "saveAll";

            prepare(b.id, withOlderRow);
            SyncResultPull page;
            page.changes << b;
            dao.savePullResult(page);
            EXPECT_EQ(storedRow(b.id), expected) << "savePullResult";
        }
    }
}

// The stored row has status 2 and updatetime 100. With copies 101 then 99, the first is later than
// 100 and is written, the second is earlier and is not, so "later" stays. Judged against the row
// the first copy had just left, with status 1 and no longer waiting, 99 could have won.
TEST_F(BillRowWriterTest, PageRepeatingAnIdIsJudgedAgainstTheRowsBeforeIt) {
    Bill waiting = plain(2);
    waiting.status = 2;
    waiting.updatetime = 100;
    waiting.remark = "local";
    dao.saveAll({waiting});

    struct Copy {
        qint64 id;
        qint64 updatetime;
        const char* remark;
    };
    struct Case {
        const char* name;
        QList<Copy> copies;
        const char* remarkAfter;
    } cases[] = {
        {"a new id twice: the last copy stays", {{1, 5, "first"}, {1, 6, "second"}}, "second"},
        {"a waiting change, later then older: the later copy stays", {{2, 101, "later"}, {2, 99, "older"}}, "later"},
        {"a waiting change, older then later: the later copy stays", {{2, 99, "older"}, {2, 102, "later"}}, "later"},
        {"a waiting change, both later: the last copy stays", {{2, 101, "one"}, {2, 102, "two"}}, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rows: no bill 1, and bill 2 put back to its waiting state
        // after the case before changed it.
        db().execute("DELETE FROM user_bill WHERE id=1");
        dao.saveAll({waiting});
        SyncResultPull page;
        for (const Copy& copy : c.copies) {
            Bill b = plain(copy.id);
            b.updatetime = copy.updatetime;
            b.remark = QString::fromLatin1(copy.remark);
            page.changes << b;
        }
        dao.savePullResult(page);
        const auto rows = db().query("SELECT remark FROM user_bill WHERE id=?", {c.copies.first().id});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first()["remark"], c.remarkAfter);
    }
}

// The trigger lets bills 1 and 4 pass and refuses 3. RAISE(ABORT) undoes only the statement that
// failed and leaves an open transaction open, so savePullResult itself has to roll back what it
// wrote before.
TEST_F(BillRowWriterTest, PageThatFailsMidwayStoresNothing) {
    Bill kept = plain(1);
    kept.remark = "before";
    dao.saveAll({kept, plain(2)});
    db().exec("CREATE TRIGGER refuse_3 BEFORE INSERT ON user_bill WHEN NEW.id=3 BEGIN SELECT RAISE(ABORT, 'no'); "
              "END");

    Bill changed = plain(1);
    changed.remark = "after";
    SyncResultPull page;
    page.changes = {changed, plain(4), plain(3), plain(5)};
    page.deletes = QList<qint64>{2};
    EXPECT_THROW(dao.savePullResult(page), zdb::SqlError);
    // The count alone does not settle it: with 4 added and 2 deleted it would be 2 as well, and
    // only the remark of bill 1 tells that apart.
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 2);
    EXPECT_EQ(db().query("SELECT remark FROM user_bill WHERE id=1").first()["remark"], "before");
    EXPECT_FALSE(db().inTransaction());
}
