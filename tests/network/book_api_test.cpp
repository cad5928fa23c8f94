/*
 * Runs book calls against a local server and checks both directions: the path and form fields the
 * client sends, and the records it builds from the answers. A test signs a user in, drives a
 * call's coroutine to its end with run, then looks at ec, dataAs or the request the server
 * recorded. Server, token and toasts belong to the fixture, so state left by one call is seen by
 * the next in the same test. Unusual answers are planted with failNext before the call that should
 * receive them.
 */
#include "network_fixture.h"

#include "bean/book.h"
#include "core/network/api/book_api.h"

#include <QtCore/QStringList>

namespace book_api_test_impl {

// The form fields of a recorded request, in the order sent, as "key=value".
std::string fieldsOf(const standin::RecordedRequest& r) {
    // Pairs are joined unescaped, so the expected strings can show JSON as it reads. A form that
    // holds nothing but "fr" gives "".
    std::string out;
    for (const auto& [k, v] : r.form) {
        if (k == "fr") continue;
        if (!out.empty()) out += "&";
        out += k + "=" + v;
    }
    return out;
}

} // namespace book_api_test_impl

using namespace book_api_test_impl;

TEST_F(NetworkTest, BookCallsSendTheirPathsAndFields) {
    const QString uid = signIn();
    const std::string u = uid.toStdString();
    BookAPI api;

    // The later cases need a book that the server knows, because they expect 200 as well as the
    // right fields.
    APIResult created =
        run(api.submit(uid, BookAPI::buildSubmitValues("  Trip  ", QString("-"), 2, std::nullopt, std::nullopt)));
    ASSERT_EQ(created.ec, 200);
    auto book = created.dataAs<Book>();
    ASSERT_TRUE(book);
    const qint64 id = book->bookid;
    const std::string sid = std::to_string(id);

    // The call is kept as a closure so that its request goes out inside the loop, just before
    // lastRequest is read.
    struct Case {
        std::function<QCoro::Task<APIResult>()> call;
        std::string path;
        std::string fields;
    };
    // Order matters here: deleteBook stands last because the cases before it use the same book id.
    const std::vector<Case> cases = {
        {[&] { return api.list(uid, -1); }, "book/list", "uid=" + u + "&t=-1"},
        {[&] {
             // Optional values differ: a missing cover is sent as null, while a missing type (the
             // third argument) leaves no key at all.
             return api.submit(uid, BookAPI::buildSubmitValues("Trip", std::nullopt, std::nullopt, id, QString("m5")));
         },
         "book/submit", "uid=" + u + "&v={\"name\":\"Trip\",\"cover\":null,\"bookid\":" + sid + ",\"range\":\"m5\"}"},
        {[&] { return api.copy(uid, id); }, "book/copy", "uid=" + u + "&v=" + sid},
        {[&] { return api.reorder(uid, {id}); }, "book/reorder", "uid=" + u + "&v=[" + sid + "]"},
        {[&] { return api.changeVisible(uid, id); }, "book/visible", "uid=" + u + "&bookid=" + sid},
        {[&] { return api.saveConfig(uid, id, std::nullopt); }, "book/config",
         "uid=" + u + "&did=" + sid + "&v={\"range\":null}"},
        {[&] { return api.members(uid, id); }, "book/members", "uid=" + u + "&bookid=" + sid},
        {[&] { return api.getInviteCode(uid, id); }, "book/invitecode", "uid=" + u + "&bookid=" + sid},
        {[&] { return api.typeList(); }, "book/typeList", ""},
        {[&] { return api.coverList(); }, "settings/headimages", ""},
        {[&] { return api.clearBook(uid, id, 1704038400, 1706716799); }, "data/clearbook",
         "uid=" + u + "&bookid=" + sid + "&start=1704038400&end=1706716799"},
        {[&] { return api.migrateBook(uid, id, -1); }, "data/mergebook", "uid=" + u + "&bookid=" + sid + "&did=-1"},
        {[&] { return api.deleteBook(uid, id); }, "book/delete", "uid=" + u + "&bookid=" + sid},
    };
    for (const Case& c : cases) {
        APIResult r = run(c.call());
        EXPECT_EQ(r.ec, 200) << c.path;
        auto req = server->lastRequest();
        ASSERT_TRUE(req);
        EXPECT_EQ(req->path, c.path);
        EXPECT_EQ(fieldsOf(*req), c.fields) << c.path;
    }
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
}

TEST_F(NetworkTest, BookAnswersAreReadIntoRecords) {
    const QString owner = signIn("owner@example.com");
    BookAPI api;
    auto book = run(api.submit(owner, BookAPI::buildSubmitValues("Home", std::nullopt, std::nullopt, std::nullopt,
                                                                 QString("m10"))))
                    .dataAs<Book>();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->name, QString("Home"));
    ASSERT_TRUE(book->config);
    // The range "m10" given on submit comes back parsed, as start day 10.
    EXPECT_EQ(book->config->startDay, 10);

    auto list = run(api.list(owner, 1)).dataAs<QList<Book>>();
    ASSERT_TRUE(list);
    // The user's initial book is listed too.
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->first().bookid, -1);
    EXPECT_EQ(list->last().bookid, book->bookid);
    // Every book names its type, the initial one too (a daily book).
    EXPECT_EQ(list->first().typeName, QString("Daily"));
    auto travel =
        run(api.submit(owner, BookAPI::buildSubmitValues("Trip", std::nullopt, 2, std::nullopt, std::nullopt)))
            .dataAs<Book>();
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->typeName, QString("Travel"));
    // The owner has three books by now, yet filter 0 lists none of them.
    EXPECT_TRUE(run(api.list(owner, 0)).dataAs<QList<Book>>()->isEmpty());

    const auto code = run(api.getInviteCode(owner, book->bookid)).dataAs<QString>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 8);

    // A second user joins by the code, then leaves again.
    const QString guest = signIn("guest@example.com");
    // The blanks around the code are deliberate: the lookup must find the book in spite of them.
    auto info = run(api.getBookInfoByCode(guest, " " + *code + " ")).dataAs<Book>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bookid, book->bookid);
    auto joined = run(api.joinBookByCode(guest, *code)).dataAs<Book>();
    ASSERT_TRUE(joined);
    // The record is the joining user's view of the book, so memberId is the guest and not the
    // owner.
    EXPECT_EQ(joined->memberId, guest);
    auto members = run(api.members(guest, book->bookid)).dataAs<QList<BookMember>>();
    ASSERT_TRUE(members);
    EXPECT_EQ(members->size(), 2);
    EXPECT_EQ(run(api.removeMember(guest, book->bookid, guest)).ec, 200);
    // Only the guest's own initial book is left.
    const auto left = run(api.list(guest, -1)).dataAs<QList<Book>>();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1);
    EXPECT_EQ(left->first().bookid, -1);

    auto types = run(api.typeList()).dataAs<QList<BookType>>();
    ASSERT_TRUE(types);
    EXPECT_FALSE(types->isEmpty());
    EXPECT_FALSE(run(api.coverList()).dataAs<QStringList>()->isEmpty());
}

TEST_F(NetworkTest, BookParserFailsSoftOnUnreadableAnswers) {
    const QString uid = signIn();
    BookAPI api;
    // With no "v" in the data the call still counts as a success, so callers must check data as
    // well as ec.
    server->failNext({.path = "book/copy", .rawBody = std::string(R"({"ec":200,"em":"","data":{}})")});
    APIResult none = run(api.copy(uid, 5));
    EXPECT_EQ(none.ec, 200);
    EXPECT_FALSE(none.data.isValid());

    // Here "v" is present but has no bookid, and that turns a 200 from the server into -1.
    server->failNext(
        {.path = "book/copy", .rawBody = std::string(R"({"ec":200,"em":"","data":{"v":{"name":"no id"}}})")});
    APIResult bad = run(api.copy(uid, 5));
    EXPECT_EQ(bad.ec, -1);

    // A list drops what it cannot read.
    server->failNext(
        {.path = "book/list",
         .rawBody = std::string(R"({"ec":200,"data":{"list":[{"bookid":7,"userid":"u"},{"bookid":"x"},3]}})")});
    // Of the three entries, bookid 7 is kept, the one with the text id "x" is dropped, and so is
    // the bare number 3.
    auto list = run(api.list(uid, 1)).dataAs<QList<Book>>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().bookid, 7);
}

TEST_F(NetworkTest, MigratingBooksIsSilentAndSignedOutCallsAreRefused) {
    const QString uid = signIn();
    BookAPI api;
    server->failNext({.path = "data/mergebook", .ec = 30001, .em = "refused"});
    EXPECT_EQ(run(api.migrateBook(uid, 1, 2)).ec, 30001);
    // The planted error carries a message, so an empty toast list shows that migrateBook kept it
    // from the user.
    EXPECT_TRUE(toasts.isEmpty());

    // The uid is still passed below, so the refusal comes from the missing token alone.
    token.clear();
    APIResult r = run(api.list(uid, 1));
    EXPECT_EQ(r.ec, 8888); // the stand-in wants a token for a user's books
}
