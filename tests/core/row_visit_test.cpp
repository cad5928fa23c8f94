#include "utils/database/row_visit.h"
#include "utils/database/sqlite_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace row_visit_test_impl {

class RowVisitSql : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(":memory:");
        db.exec("CREATE TABLE t (i INTEGER PRIMARY KEY, n, x);"
                "INSERT INTO t VALUES (1, 10, 1.25), (2, NULL, 'a'), (3, -7, 3), (4, 9223372036854775807, NULL)");
    }

    // Each visited row as text: the type and value of each of its values.
    std::vector<std::string> visit(const QString& where, const QVariantList& args = {}) {
        zdb::Statement st = db.prepare("SELECT zv_visit(?, i, n, x) FROM t WHERE " + where);
        for (int i = 0; i < args.size(); ++i)
            st.bind(i + 2, args.at(i));
        std::vector<std::string> rows;
        zdb::visitRows(st, 1, [&rows](sqlite3_value** v) {
            std::string row;
            for (int c = 0; c < 3; ++c) {
                switch (sqlite3_value_type(v[c])) {
                case SQLITE_INTEGER: row += "i" + std::to_string(sqlite3_value_int64(v[c])); break;
                case SQLITE_FLOAT: row += "f" + std::to_string(sqlite3_value_double(v[c])); break;
                case SQLITE_NULL: row += "null"; break;
                default: row += "t" + std::string(reinterpret_cast<const char*>(sqlite3_value_text(v[c])));
                }
                row += ' ';
            }
            rows.push_back(row);
        });
        return rows;
    }

    zdb::Database db;
};

TEST_F(RowVisitSql, EveryRowReachesTheVisitorWithItsValuesAndTypes) {
    EXPECT_EQ(visit("i>=?", {1}), (std::vector<std::string>{"i1 i10 f1.250000 ", "i2 null ta ", "i3 i-7 i3 ",
                                                            "i4 i9223372036854775807 null "}));
    EXPECT_EQ(visit("i>?", {3}), (std::vector<std::string>{"i4 i9223372036854775807 null "}));
    EXPECT_TRUE(visit("i>?", {9}).empty());
}

// What the visitor throws comes out as itself, and the statement runs again afterwards.
TEST_F(RowVisitSql, AThrowingVisitorStopsTheRunAndTheStatementStaysUsable) {
    int seen = 0;
    {
        zdb::Statement st = db.prepare("SELECT zv_visit(?, i, n, x) FROM t WHERE i>=?");
        st.bind(2, 1);
        EXPECT_THROW(zdb::visitRows(st, 1,
                                    [&seen](sqlite3_value** v) {
                                        ++seen;
                                        if (sqlite3_value_int(v[0]) == 2) throw std::runtime_error("stop");
                                    }),
                     std::runtime_error);
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(visit("i>=?", {3}).size(), 2u);
}

// Only a bound visitor is called: a value written in the SQL is no sink, and a run of the cached
// statement without one visits nothing.
TEST_F(RowVisitSql, RowsWithoutABoundVisitorAreSkipped) {
    EXPECT_EQ(db.query("SELECT zv_visit(12345, i) AS r FROM t").size(), 1u);
    EXPECT_EQ(visit("i>=?", {1}).size(), 4u);
    zdb::Statement st = db.prepare("SELECT zv_visit(?, i, n, x) FROM t WHERE i>=?");
    st.bind(2, 1);
    EXPECT_TRUE(st.step());
    EXPECT_EQ(st.columnType(0), SQLITE_NULL);
}

} // namespace row_visit_test_impl
