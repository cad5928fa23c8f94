#include "bill_store.h"
#include "core/json_input.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <algorithm>
#include <chrono>

namespace standin {

namespace routes_book_impl {

void ensureBookSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS books (bookid INTEGER PRIMARY KEY, userid TEXT NOT NULL, name TEXT, "
           "cover TEXT, createtime INTEGER, sort INTEGER, type INTEGER, visible INTEGER NOT NULL DEFAULT 1, "
           "typename TEXT, config TEXT)");
    s.exec("CREATE TABLE IF NOT EXISTS book_members (bookid INTEGER NOT NULL, uid TEXT NOT NULL, name TEXT, "
           "avatar TEXT, PRIMARY KEY(bookid, uid))");
    s.exec("CREATE TABLE IF NOT EXISTS book_invites (code TEXT PRIMARY KEY, bookid INTEGER NOT NULL)");
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

size_t utf8Length(const std::string& s) {
    return size_t(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<Json> bookRow(Store& s, long long bookId) {
    return s.queryOne("SELECT * FROM books WHERE bookid=?", {bookId});
}

bool isMember(Store& s, long long bookId, const std::string& uid) {
    return s.queryOne("SELECT 1 AS x FROM book_members WHERE bookid=? AND uid=?", {bookId, uid}).has_value();
}

Json membersJson(Store& s, long long bookId) {
    Json list = Json::array();
    for (const Json& m : s.query("SELECT * FROM book_members WHERE bookid=? ORDER BY rowid", {bookId})) {
        list.push_back(Json{{"bookid", bookId}, {"id", m["uid"]}, {"name", m["name"]}, {"avatar", m["avatar"]}});
    }
    return list;
}

Json bookJson(Store& s, const Json& row, const std::string& forUser) {
    const long long id = row["bookid"].get<long long>();
    const Json members = membersJson(s, id);
    const std::string owner = row["userid"].get<std::string>();
    Json config = nullptr;
    if (row["config"].is_string()) {
        Json c = json_input::parse(row["config"].get_ref<const std::string&>(), "stand-in book config");
        if (c.is_object()) config = c;
    }
    return Json{{"bookid", id},
                {"userid", owner},
                {"name", row["name"]},
                {"cover", row["cover"]},
                {"createtime", row["createtime"]},
                {"sort", row["sort"]},
                {"type", row["type"]},
                {"visible", row["visible"]},
                {"membercount", std::max<size_t>(1, members.size())},
                {"typename", row["typename"]},
                {"memberid", forUser != owner ? Json(forUser) : Json(nullptr)},
                {"config", config},
                {"members", members}};
}

void addMember(Store& s, long long bookId, const std::string& uid) {
    auto user = userJson(s, uid);
    s.run("INSERT OR IGNORE INTO book_members(bookid, uid, name, avatar) VALUES(?,?,?,?)",
          {bookId, uid, user.is_object() ? user["name"] : Json(nullptr),
           user.is_object() ? user["avatar"] : Json(nullptr)});
}

Reply bookNotFound() { return Reply::error(30404, "Book not found"); }
Reply notOwner() { return Reply::error(30403, "Only the owner of the book can do this"); }

const char* kTypeNames[][2] = {{"1", "Daily"}, {"2", "Travel"}, {"3", "Business"}, {"4", "Family"}};

} // namespace routes_book_impl

using namespace routes_book_impl;

void registerBookRoutes(StandinServer& server) {
    ensureBookSchema(server.store());

    server.addRoute("book/list", true, [](Call& c, Store& s) {
        const long long t = c.integer("t", 1);
        std::string sql = "SELECT b.* FROM books b WHERE (b.userid=? OR EXISTS (SELECT 1 FROM book_members m "
                          "WHERE m.bookid=b.bookid AND m.uid=?))";
        if (t == 1)
            sql += " AND b.visible=1";
        else if (t == 0)
            sql += " AND b.visible<>1";
        sql += " ORDER BY b.sort, b.bookid";
        Json list = Json::array();
        for (const Json& row : s.query(sql, {c.userId, c.userId}))
            list.push_back(bookJson(s, row, c.userId));
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("book/submit", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const std::string name = trim(v->value("name", std::string()));
        if (name.empty() || utf8Length(name) > 24) return Reply::error(400, "A book name has 1 to 24 characters");
        if (!v->contains("range")) return Reply::error(400, "range is missing");
        const Json& range = (*v)["range"];
        const Json config =
            range.is_string() && !range.get<std::string>().empty() ? Json{{"range", range}} : Json(nullptr);
        const Json cover = v->contains("cover") ? (*v)["cover"] : Json(nullptr);
        const Json type = v->contains("type") ? (*v)["type"] : Json(nullptr);
        long long id = 0;
        if (v->contains("bookid")) {
            id = (*v)["bookid"].is_number_integer() ? (*v)["bookid"].get<long long>() : -1;
            auto row = bookRow(s, id);
            if (!row) return bookNotFound();
            if ((*row)["userid"] != c.userId) return notOwner();
            s.run("UPDATE books SET name=?, cover=?, type=COALESCE(?, type), config=? WHERE bookid=?",
                  {name, cover, type, config.is_null() ? Json(nullptr) : Json(config.dump()), id});
        } else {
            id = s.nextId("book");
            const long long sort =
                s.queryOne("SELECT COUNT(*) AS n FROM books WHERE userid=?", {c.userId}).value()["n"];
            s.run("INSERT INTO books(bookid, userid, name, cover, createtime, sort, type, visible, config) "
                  "VALUES(?,?,?,?,?,?,?,1,?)",
                  {id, c.userId, name, cover, nowSeconds(), sort, type,
                   config.is_null() ? Json(nullptr) : Json(config.dump())});
            addMember(s, id, c.userId);
        }
        return Reply::ok(Json{{"v", bookJson(s, *bookRow(s, id), c.userId)}});
    });

    server.addRoute("book/delete", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId) return notOwner();
        deleteBillsOfBook(s, id, c.userId);
        s.run("DELETE FROM books WHERE bookid=?", {id});
        s.run("DELETE FROM book_members WHERE bookid=?", {id});
        s.run("DELETE FROM book_invites WHERE bookid=?", {id});
        return Reply::ok();
    });

    server.addRoute("book/copy", true, [](Call& c, Store& s) {
        const long long src = c.integer("v", -1);
        auto row = bookRow(s, src);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId && !isMember(s, src, c.userId)) return bookNotFound();
        const long long id = s.nextId("book");
        s.run("INSERT INTO books(bookid, userid, name, cover, createtime, sort, type, visible, typename, config) "
              "SELECT ?, ?, name, cover, ?, sort, type, 1, typename, config FROM books WHERE bookid=?",
              {id, c.userId, nowSeconds(), src});
        addMember(s, id, c.userId);
        copyCategoryTree(s, c.userId, src, id, c.userId);
        return Reply::ok(Json{{"v", bookJson(s, *bookRow(s, id), c.userId)}});
    });

    server.addRoute("book/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of book ids");
        long long sort = 0;
        for (const Json& id : *v) {
            if (!id.is_number_integer()) return Reply::error(400, "book ids are integers");
            s.run("UPDATE books SET sort=? WHERE bookid=? AND userid=?", {sort++, id, c.userId});
        }
        return Reply::ok();
    });

    server.addRoute("book/visible", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId && !isMember(s, id, c.userId)) return bookNotFound();
        s.run("UPDATE books SET visible=CASE WHEN visible=1 THEN 0 ELSE 1 END WHERE bookid=?", {id});
        return Reply::ok();
    });

    server.addRoute("book/config", true, [](Call& c, Store& s) {
        const long long id = c.integer("did", -1);
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId) return notOwner();
        auto v = c.json("v");
        if (!v || !v->is_object() || !v->contains("range")) return Reply::error(400, "v must hold range");
        const Json& range = (*v)["range"];
        const Json config = range.is_string() && !range.get<std::string>().empty() ? Json(Json{{"range", range}}.dump())
                                                                                   : Json(nullptr);
        s.run("UPDATE books SET config=? WHERE bookid=?", {config, id});
        return Reply::ok();
    });

    server.addRoute("book/members", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        if (!bookRow(s, id) || !isMember(s, id, c.userId)) return bookNotFound();
        return Reply::ok(Json{{"list", membersJson(s, id)}});
    });

    server.addRoute("book/quit", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        const std::string member = c.str("v");
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        const std::string owner = (*row)["userid"].get<std::string>();
        const bool ownerRemoves = c.userId == owner && member != owner;
        const bool memberLeaves = c.userId == member && member != owner;
        if (!(ownerRemoves || memberLeaves) || !isMember(s, id, member)) {
            return Reply::error(30403, "This member cannot be removed");
        }
        s.run("DELETE FROM book_members WHERE bookid=? AND uid=?", {id, member});
        return Reply::ok();
    });

    server.addRoute("book/invitecode", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        if (!bookRow(s, id) || !isMember(s, id, c.userId)) return bookNotFound();
        auto existing = s.queryOne("SELECT code FROM book_invites WHERE bookid=?", {id});
        std::string code;
        if (existing) {
            code = (*existing)["code"].get<std::string>();
        } else {
            const std::string hex = Store::randomHex(4);
            for (char ch : hex)
                code += char('0' + (static_cast<unsigned char>(ch) % 10));
            s.run("INSERT INTO book_invites(code, bookid) VALUES(?,?)", {code, id});
        }
        return Reply::ok(Json{{"v", code}});
    });

    server.addRoute("book/infobycode", true, [](Call& c, Store& s) {
        auto inv = s.queryOne("SELECT bookid FROM book_invites WHERE code=?", {c.str("v")});
        if (!inv) return Reply::error(30405, "Invitation code not found");
        auto row = bookRow(s, (*inv)["bookid"].get<long long>());
        if (!row) return bookNotFound();
        return Reply::ok(Json{{"v", bookJson(s, *row, c.userId)}});
    });

    server.addRoute("book/addbycode", true, [](Call& c, Store& s) {
        auto inv = s.queryOne("SELECT bookid FROM book_invites WHERE code=?", {c.str("v")});
        if (!inv) return Reply::error(30405, "Invitation code not found");
        const long long id = (*inv)["bookid"].get<long long>();
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        addMember(s, id, c.userId);
        return Reply::ok(Json{{"v", bookJson(s, *row, c.userId)}});
    });

    server.addRoute("book/typeList", false, [](Call&, Store&) {
        Json list = Json::array();
        for (const auto& t : kTypeNames) {
            list.push_back(Json{{"type", std::stoi(t[0])},
                                {"name", t[1]},
                                {"desc", std::string(t[1]) + " book"},
                                {"icon", std::string("book_type_") + t[0] + ".png"},
                                {"range", nullptr}});
        }
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("settings/headimages", false, [](Call&, Store&) {
        Json list = Json::array();
        for (int i = 1; i <= 6; ++i)
            list.push_back("headerimages2/cover" + std::to_string(i) + ".jpg");
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("data/clearbook", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        auto row = bookRow(s, id);
        if (id != -1 && !row) return bookNotFound();
        if (row && (*row)["userid"] != c.userId) return notOwner();
        if (c.integer("start", -1) < 0 || c.integer("end", -1) < c.integer("start", -1)) {
            return Reply::error(400, "start and end are a time range in seconds");
        }
        deleteBillsInRange(s, id, c.userId, c.integer("start", -1), c.integer("end", -1));
        return Reply::ok();
    });

    server.addRoute("data/mergebook", true, [](Call& c, Store& s) {
        const long long from = c.integer("bookid", -2);
        const long long to = c.integer("did", -2);
        if (from == to) return Reply::error(400, "The two books are the same");
        for (long long id : {from, to}) {
            if (id == -1) continue;
            auto row = bookRow(s, id);
            if (!row) return bookNotFound();
            if ((*row)["userid"] != c.userId) return notOwner();
        }
        // Each bill moves with its category mapped to the receiving book's one of the same name.
        for (StoredBill& b : listBillsOfBook(s, from, c.userId)) {
            Json bill = b.bill;
            const long long cate = jsonInt(bill.value("cateid", Json(-1)), -1);
            if (cate > 0) {
                auto mapped = sameNamedCategory(s, cate, c.userId, to);
                bill["cateid"] = mapped ? Json(*mapped) : Json(nullptr);
            }
            bill["bookid"] = to;
            bill["updatetime"] = nowSeconds();
            putBill(s, b.ownerId, bill);
        }
        return Reply::ok();
    });
}

} // namespace standin
