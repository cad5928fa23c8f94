/*
 * Hands each listed record reader a value nested 200000 levels deep and expects a refusal instead
 * of a stack overflow. A table row gives a base map, the key that receives the deep value and a
 * call that tells whether a record came out. The value is built by a loop on the test's thread,
 * then read and later freed on threads with a small stack, so recursion in either step would crash
 * the run. A second test checks that normal records, and one close to the depth limit, are still
 * read.
 */
#include "bean/api_results.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/asset_type.h"
#include "bean/auto_bill_log.h"
#include "bean/bill.h"
#include "bean/bill_extra.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/currency_extra.h"
#include "bean/home_records.h"
#include "bean/import_pack.h"
#include "bean/installment.h"
#include "bean/login_record.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"
#include "bean/user.h"
#include "bean/user_budget.h"
#include "bean/user_log.h"

#include "json_fixture.h"

#include <QtCore/QThread>
#include <functional>
#include <gtest/gtest.h>

// Readers reached without the JSON door (a value built in memory) must not recurse into a value
// nested far deeper than any record.

namespace deep_value_test_impl {

// A 512 KiB stack shared among 200000 levels leaves under 3 bytes for each, so a reader that
// recurses once per level cannot get through.
constexpr int kDeep = 200000;

// An array nested n deep, built without recursion; taken apart the same way.
Json nested(int n) {
    // The result holds n + 1 arrays, since the loop wraps an array that already exists: nested(0)
    // is [] and nested(2) is [[[]]].
    Json v = Json::array();
    for (int i = 0; i < n; ++i) {
        Json outer = Json::array();
        // Moving keeps each round cheap; a copy would walk the whole depth built so far.
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

// A record's map with one nested value under `key` (or the nested value itself for an empty key).
Json withDeep(const char* base, const char* key) {
    if (!*key) return nested(kDeep);
    Json map = J(base);
    map[key] = nested(kDeep);
    return map;
}

// Runs the reader on a thread whose stack is as small as the sanitizer build allows a test.
bool onSmallStack(const std::function<bool()>& read) {
    // Starts as true so that a read that never ran counts as a produced record and fails the
    // caller's check.
    bool produced = true;
    // The lambda holds references to locals of this function, which is sound because wait() below
    // returns only after the thread has finished.
    QThread* t = QThread::create([&] { produced = read(); });
    // The size has to be set before start(); it has no effect on a thread already running.
    t->setStackSize(512 * 1024);
    t->start();
    // Deleting a QThread that is still running aborts the program, so the wait must come before
    // the delete.
    t->wait();
    delete t;
    return produced;
}

} // namespace deep_value_test_impl

using namespace deep_value_test_impl;

TEST(DeepValues, EveryRecordReaderRefusesAValueNestedFarTooDeep) {
    // An empty key means the deep value stands in for the whole record and the base is not used.
    struct Reader {
        const char* name;
        const char* base;
        const char* key;
        std::function<bool(const Json&)> read; // whether a record came out
    };
    const char* bill =
        R"({"id":"1","userid":"u1","bookid":-1,"type":0,"money":5,"status":0,"time":1,"createtime":1,"updatetime":1,"assetid":-1})";
    // Most readers return an optional, so has_value() answers the question. BillExtra and
    // HomeActivity return a record in any case, so their rows look at a field that the deep value
    // should have left unset.
    const std::vector<Reader> readers{
        {"bill extra", "{}", "curr", [](const Json& j) { return BillExtra::fromJson(j).curr.has_value(); }},
        {"bill", bill, "extra", [](const Json& j) { return Bill::fromJson(j).has_value(); }},
        {"bill tags", bill, "tags", [](const Json& j) { return Bill::fromJson(j).has_value(); }},
        {"bill itself", "{}", "", [](const Json& j) { return Bill::fromJson(j).has_value(); }},
        {"repeat rule", R"({"type":"month"})", "value",
         [](const Json& j) {
             // RepeatConfig reports a refusal by throwing, which is turned into false here. The
             // catch has to be inside the lambda, because an exception leaving the thread's
             // function would end the program.
             try {
                 RepeatConfig::fromJson(j);
                 return true;
             } catch (const BeanError&) {
                 return false;
             }
         }},
        {"repeat task", R"({"id":9,"type":0})", "data",
         [](const Json& j) { return RepeatTask::fromJson(j).has_value(); }},
        {"repeat data", R"({"money":1})", "repeat",
         [](const Json& j) {
             // This reader may refuse in two ways, with an empty result or with a BeanError from
             // the nested repeat rule, and both count as false.
             try {
                 return RepeatTaskData::fromJson(j).has_value();
             } catch (const BeanError&) {
                 return false;
             }
         }},
        {"currency extra", R"({"srcSymbol":"USD"})", "srcValue",
         [](const Json& j) { return CurrencyExtra::fromJson(j).has_value(); }},
        {"asset", R"({"id":1,"userid":"u1","name":"Cash","type":0})", "extra",
         [](const Json& j) { return Asset::fromJson(j).has_value(); }},
        {"asset extra", "{}", "credit", [](const Json& j) { return AssetExtra::fromJson(j).has_value(); }},
        {"book", R"({"bookid":1,"userid":"u1","name":"B"})", "members",
         [](const Json& j) { return Book::fromJson(j).has_value(); }},
        {"category", R"({"id":1,"name":"Food","type":0})", "subList",
         [](const Json& j) { return Category::fromJson(j).has_value(); }},
        {"tag", R"({"id":"t","name":"x"})", "extra", [](const Json& j) { return Tag::fromJson(j).has_value(); }},
        {"tag group", R"({"id":"g","name":"x"})", "tags",
         [](const Json& j) { return TagGroup::fromJson(j).has_value(); }},
        {"currency", R"({"symbol":"USD","name":"D","sign":"$"})", "logo",
         [](const Json& j) { return Currency::fromJson(j).has_value(); }},
        {"user", R"({"id":"u1"})", "bind", [](const Json& j) { return User::fromJson(j).has_value(); }},
        {"budget", R"({"bookid":1})", "list", [](const Json& j) { return UserBudget::fromJson(j).has_value(); }},
        {"saving plan", R"({"id":1})", "extra", [](const Json& j) { return SavingPlan::fromJson(j).has_value(); }},
        {"installment", R"({"id":1})", "data", [](const Json& j) { return Installment::fromJson(j).has_value(); }},
        {"import pack", R"({"id":1})", "bills", [](const Json& j) { return ImportPack::fromJson(j).has_value(); }},
        {"snapshot", R"({"id":1})", "assets", [](const Json& j) { return AssetSnapshot::fromJson(j).has_value(); }},
        {"login record", R"({"id":1})", "device", [](const Json& j) { return LoginRecord::fromJson(j).has_value(); }},
        {"user log", R"({"id":1})", "content", [](const Json& j) { return UserLog::fromJson(j).has_value(); }},
        {"auto bill log", R"({"id":1})", "data", [](const Json& j) { return AutoBillLog::fromJson(j).has_value(); }},
        {"home activity", R"({"id":"a"})", "extra",
         [](const Json& j) { return HomeActivity::fromJson(j).id.has_value(); }},
    };
    for (const Reader& r : readers) {
        // Adds the row's name to failure messages, which would otherwise all point at the same
        // line.
        SCOPED_TRACE(r.name);
        Json value = withDeep(r.base, r.key);
        EXPECT_FALSE(onSmallStack([&] { return r.read(value); })) << "refused";
        // Freed on the small stack too.
        onSmallStack([&] {
            // Assigning an empty value destroys the deep one here, on the small stack, rather than
            // at the end of the loop body on the test's own thread. The returned false only
            // satisfies the signature.
            value = Json();
            return false;
        });
    }
}

TEST(DeepValues, RecordsOfOrdinaryDepthStillRead) {
    Json bill = J(R"({"id":"1","userid":"u1","bookid":-1,"type":0,"money":5,"status":0,"time":1,"createtime":1,
                     "updatetime":1,"assetid":-1,"extra":{"refundid":5}})");
    EXPECT_TRUE(Bill::fromJson(bill));
    Json nestedButFine = J(R"({"type":"month"})");
    // With n = kMaxRecordDepth - 2 the helper gives kMaxRecordDepth - 1 arrays, and the enclosing
    // map brings the total to exactly kMaxRecordDepth.
    nestedButFine["value"] = nested(json_utils::kMaxRecordDepth - 2);
    EXPECT_NO_THROW(RepeatConfig::fromJson(nestedButFine));
}
