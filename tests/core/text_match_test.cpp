#include "utils/database/text_match.h"

#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace text_match_test_impl {

// zv_contains as a statement calls it, row after row of one statement.
class TextMatchSql : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        zdb::registerTextFunctions(db);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (i INTEGER PRIMARY KEY, s)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    void insert(int i, const std::optional<QString>& text) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_int(st, 1, i);
        if (text) {
            const QByteArray utf8 = text->toUtf8();
            sqlite3_bind_text(st, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(st, 2);
        }
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }

    // The result of every row for one keyword, in row order.
    std::vector<int> matches(const QString& keyword) {
        std::vector<int> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT zv_contains(s, ?) FROM t ORDER BY i", -1, &st, nullptr), SQLITE_OK);
        const QByteArray utf8 = keyword.toUtf8();
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* db = nullptr;
};

// Every text against every keyword in one statement each: the SQL function gives what the C++
// test gives, and the plain cases what a reader expects.
TEST_F(TextMatchSql, RowsMatchAsTheCaselessTestInCpp) {
    const QList<QString> texts = {
        "bill 12345",                                                // 0
        "Bill 9999",                                                 // 1
        "xxBILL",                                                    // 2
        "aab",                                                       // 3
        "Café BILL 12",                                              // 4: ASCII keyword inside a text that is not
        "ſun and ＳＵＮ",                                            // 5: long s and full-width letters
        "Kelvin K",                                                  // 6: the Kelvin sign
        "",                                                          // 7
        "a long remark of more than eight bytes, bill 9 at its end", // 8
    };
    for (int i = 0; i < texts.size(); ++i)
        insert(i, texts[i]);

    struct Case {
        QString keyword;
        std::vector<int> plain; // the expected results of rows 0-4, 7 and 8
    };
    const Case cases[] = {
        {"bill", {1, 1, 1, 0, 1, 0, 1}},        {"BILL 9", {0, 1, 0, 0, 0, 0, 1}}, {"ab", {0, 0, 0, 1, 0, 0, 0}},
        {"bill 123456", {0, 0, 0, 0, 0, 0, 0}}, {"café", {0, 0, 0, 0, 1, 0, 0}},   {"CAFÉ", {0, 0, 0, 0, 1, 0, 0}},
        {"sun", {0, 0, 0, 0, 0, 0, 0}},         {"k", {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<int> got = matches(c.keyword);
        ASSERT_EQ(got.size(), size_t(texts.size())) << c.keyword.toStdString();
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(got[size_t(i)], zdb::containsIgnoringCase(texts[i], c.keyword) ? 1 : 0)
                << c.keyword.toStdString() << " in row " << i;
        const std::vector<int> plain = {got[0], got[1], got[2], got[3], got[4], got[7], got[8]};
        EXPECT_EQ(plain, c.plain) << c.keyword.toStdString();
    }
}

TEST_F(TextMatchSql, NullIsNoMatchAndAValueThatIsNoTextPasses) {
    insert(0, std::nullopt);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO t VALUES (1, 12)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(matches("12"), (std::vector<int>{0, 1}));
}

} // namespace text_match_test_impl
