#include "standin_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace standin_store_test {

long long countOf(standin::Store& s, const std::string& table) {
    return s.queryOne("SELECT count(*) AS n FROM " + table)->at("n").get<long long>();
}

} // namespace standin_store_test

using namespace standin_store_test;

TEST(StandinStore, ATableWhoseCreationWasRolledBackIsCreatedWhenAskedAgain) {
    standin::Store s(":memory:");
    const std::string create = "CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, text TEXT)";
    s.exec("BEGIN IMMEDIATE");
    s.exec(create);
    s.exec("ROLLBACK");
    s.exec(create);
    EXPECT_EQ(s.run("INSERT INTO notes (text) VALUES (?)", {"kept"}), 1);
    s.exec(create); // once it stands, asking again keeps what it holds
    EXPECT_EQ(countOf(s, "notes"), 1);
}

TEST(StandinStore, AStatementThatFailedAnswersAgainWithNewValues) {
    standin::Store s(":memory:");
    s.exec("CREATE TABLE IF NOT EXISTS keys (k TEXT PRIMARY KEY)");
    const std::string insert = "INSERT INTO keys (k) VALUES (?)";
    s.run(insert, {"a"});
    EXPECT_THROW(s.run(insert, {"a"}), std::runtime_error);
    EXPECT_EQ(s.run(insert, {"b"}), 1);
    // Reads leave nothing open: a write in a transaction of its own follows.
    EXPECT_EQ(s.query("SELECT k FROM keys WHERE k>=? ORDER BY k", {"a"}).size(), 2u);
    s.exec("BEGIN IMMEDIATE");
    s.run(insert, {"c"});
    s.exec("COMMIT");
    EXPECT_EQ(countOf(s, "keys"), 3);
}

TEST(StandinStore, ManyDifferentStatementTextsAllGiveTheirOwnRows) {
    standin::Store s(":memory:");
    s.exec("CREATE TABLE IF NOT EXISTS n (v INTEGER)");
    for (int i = 0; i < 600; ++i)
        s.run("INSERT INTO n (v) VALUES (" + std::to_string(i) + ")");
    for (int i = 0; i < 600; i += 7) {
        // Texts that differ keep apart, also after the kept statements were let go.
        const auto row = s.queryOne("SELECT count(*) AS c FROM n WHERE v < " + std::to_string(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->at("c").get<long long>(), i);
    }
}

TEST(StandinStore, IdsTakenSeveralAtOnceNeverOverlapSingleOnes) {
    standin::Store s(":memory:");
    const long long first = s.nextIds("version", 5); // a new kind
    EXPECT_EQ(s.nextId("version"), first + 5);
    const long long block = s.nextIds("version", 3);
    EXPECT_EQ(block, first + 6);
    EXPECT_EQ(s.nextId("version"), block + 3);
    EXPECT_EQ(s.nextId("other"), first) << "each kind counts on its own";
    // A block taken in a transaction that is rolled back is handed out again.
    s.exec("BEGIN IMMEDIATE");
    const long long dropped = s.nextIds("version", 10);
    s.exec("ROLLBACK");
    EXPECT_EQ(s.nextIds("version", 2), dropped);
}

TEST(StandinStore, ASchemaStepMarkedInsideATransactionRunsAgain) {
    standin::Store s(":memory:");
    s.exec("BEGIN IMMEDIATE");
    s.markSchemaStep("accounts");
    s.exec("ROLLBACK");
    EXPECT_FALSE(s.schemaStepDone("accounts"));
    s.markSchemaStep("accounts");
    EXPECT_TRUE(s.schemaStepDone("accounts"));
}
