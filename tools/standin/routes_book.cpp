/*
 * Serves the account books of a small server from SQL tables: listing, editing, copying, ordering,
 * sharing by invitation code, clearing and merging, plus the drawn cover pictures the replies link
 * to. A user has ordinary books, which are rows of books, and one initial book, addressed as -1
 * and kept in initial_books. initialRow gives the latter the same shape as a row of books, so
 * bookJson can build the reply for both. Handlers check the input and the caller's rights first
 * and write afterwards. Rights rest on the book's userid and on book_members. The tables must
 * exist before a handler runs, so registerBookRoutes creates them first.
 */
#include "bill_store.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <chrono>
#include <regex>

namespace standin {

namespace routes_book_impl {

// Each statement uses IF NOT EXISTS, so calling this again keeps the stored data. Both
// putSharedBook and registerBookRoutes call it, and so either may come first.
void ensureBookSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS books (bookid INTEGER PRIMARY KEY, userid TEXT NOT NULL, name TEXT, "
           "cover TEXT, createtime INTEGER, sort INTEGER, type INTEGER, visible INTEGER NOT NULL DEFAULT 1, "
           "typename TEXT, config TEXT)");
    // The primary key allows one row per book and user, which is what lets addMember use INSERT OR
    // IGNORE for someone who has already joined.
    s.exec("CREATE TABLE IF NOT EXISTS book_members (bookid INTEGER NOT NULL, uid TEXT NOT NULL, name TEXT, "
           "avatar TEXT, PRIMARY KEY(bookid, uid))");
    s.exec("CREATE TABLE IF NOT EXISTS book_invites (code TEXT PRIMARY KEY, bookid INTEGER NOT NULL)");
    // Each user's initial book -1, made on first use.
    s.exec("CREATE TABLE IF NOT EXISTS initial_books (userid TEXT PRIMARY KEY, name TEXT, cover TEXT, "
           "createtime INTEGER, config TEXT)");
    // Each user's own order of the books they see, shared ones and -1 included.
    s.exec("CREATE TABLE IF NOT EXISTS book_orders (userid TEXT NOT NULL, bookid INTEGER NOT NULL, "
           "sort INTEGER NOT NULL, PRIMARY KEY(userid, bookid))");
    // Creation times sit apart from the codes. A code without a row here counts as expired, see
    // dropExpiredInvites, so both tables must be written when a code is made.
    s.exec("CREATE TABLE IF NOT EXISTS book_invite_times (code TEXT PRIMARY KEY, createtime INTEGER NOT NULL)");
}

// Lifetime of an invitation code in seconds. The text of sharebook.html states it as 5 minutes, so
// the two have to change together.
constexpr long long kInviteSeconds = 300;

// Pairs of type number and name. The number is text because it also goes into the icon path; code
// that compares or returns it converts it first. A new entry also needs the res/book_type_ pattern
// widened, which accepts 1 to 4.
const char* kTypeNames[][2] = {{"1", "Daily"}, {"2", "Travel"}, {"3", "Business"}, {"4", "Family"}};

// The user's initial book, made with its default values when missing.
Json initialRow(Store& s, const std::string& uid) {
    // An existing row wins over these defaults, so a renamed initial book keeps its name. After
    // this statement the row exists, which is why the query result below is dereferenced without a
    // check.
    s.run("INSERT OR IGNORE INTO initial_books(userid, name, cover, createtime, config) VALUES(?,?,?,?,?)",
          {uid, "Initial Book", nullptr, nowSeconds(), nullptr});
    Json row = *s.queryOne("SELECT * FROM initial_books WHERE userid=?", {uid});
    // The table has no columns for these fields. They are filled in here because bookJson reads
    // them from ordinary rows too. The sort of 0 is a default that a row in book_orders overrides.
    row["bookid"] = -1;
    row["sort"] = 0;
    row["type"] = nullptr;
    row["visible"] = 1;
    row["typename"] = kTypeNames[0][1]; // the initial book is a daily one
    return row;
}

// The order the user gave the book, else the book's own.
Json sortFor(Store& s, const std::string& uid, long long bookId, const Json& fallback) {
    // A row for bookid -1 is looked up the same way, so the initial book can be moved among the
    // others.
    auto own = s.queryOne("SELECT sort FROM book_orders WHERE userid=? AND bookid=?", {uid, bookId});
    return own ? (*own)["sort"] : fallback;
}

// Strips spaces, tabs, carriage returns and newlines from both ends. A string of nothing else
// gives an empty result, which book/submit then refuses as a name.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Counts code points, not bytes, by skipping UTF-8 continuation bytes, those of the form 10xxxxxx.
// An "é" is stored as C3 A9: C3 is counted, A9 is not, so the length is 1. The input is taken to
// be valid UTF-8.
size_t utf8Length(const std::string& s) {
    return size_t(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Empty when books has no such row. That includes -1, since the initial book lives in
// initial_books; callers that accept -1 must handle it apart.
std::optional<Json> bookRow(Store& s, long long bookId) {
    return s.queryOne("SELECT * FROM books WHERE bookid=?", {bookId});
}

bool isMember(Store& s, long long bookId, const std::string& uid) {
    return s.queryOne("SELECT 1 AS x FROM book_members WHERE bookid=? AND uid=?", {bookId, uid}).has_value();
}

Json memberJson(long long bookId, const Json& uid, const Json& name, const Json& avatar) {
    return Json{{"bookid", bookId}, {"id", uid}, {"name", name}, {"avatar", avatar}};
}

// Ordering by rowid lists members in the order they were added. The owner comes first, as the code
// that creates a book adds the owner before anyone else.
Json membersJson(Store& s, long long bookId) {
    Json list = Json::array();
    for (const Json& m : s.query("SELECT * FROM book_members WHERE bookid=? ORDER BY rowid", {bookId})) {
        list.push_back(memberJson(bookId, m["uid"], m["name"], m["avatar"]));
    }
    return list;
}

// Builds the reply for one book as forUser sees it: sort is that user's own order where there is
// one, and memberid is null for the owner and the user's id for others. The row needs all the
// columns of books, which initialRow supplies for -1.
Json bookJson(Store& s, const Json& row, const std::string& forUser) {
    const long long id = row["bookid"].get<long long>();
    const Json members = id == -1 ? Json::array() : membersJson(s, id);
    const std::string owner = row["userid"].get<std::string>();
    Json config = nullptr;
    // The config is stored as JSON text and sent as an object. Text that parses to something other
    // than an object is sent as null.
    if (row["config"].is_string()) {
        Json c = json_input::parse(row["config"].get_ref<const std::string&>(), "stand-in book config");
        if (c.is_object()) config = c;
    }
    return Json{{"bookid", id},
                {"userid", owner},
                {"name", row["name"]},
                {"cover", row["cover"]},
                {"createtime", row["createtime"]},
                {"sort", sortFor(s, forUser, id, row["sort"])},
                {"type", row["type"]},
                {"visible", row["visible"]},
                {"membercount", std::max<size_t>(1, members.size())},
                {"typename", row["typename"]},
                {"memberid", forUser != owner ? Json(forUser) : Json(nullptr)},
                {"config", config},
                {"members", members}};
}

// Copies the user's name and avatar into the member row at the time of joining. Someone who is
// already a member keeps the earlier copy, so a repeated call changes nothing. Both fields are
// null when userJson gives no object.
void addMember(Store& s, long long bookId, const std::string& uid) {
    auto user = userJson(s, uid);
    s.run("INSERT OR IGNORE INTO book_members(bookid, uid, name, avatar) VALUES(?,?,?,?)",
          {bookId, uid, user.is_object() ? user["name"] : Json(nullptr),
           user.is_object() ? user["avatar"] : Json(nullptr)});
}

Reply bookNotFound() { return Reply::error(30404, "Book not found"); }
Reply initialRefused() { return Reply::error(30406, "The initial book cannot do this"); }

// Codes older than kInviteSeconds by the stand-in's clock are gone.
void dropExpiredInvites(Store& s) {
    // With the clock at 1000 the bound is 700: a code made at 700 still works, one made at 699 is
    // gone.
    const long long bound = nowSeconds() - kInviteSeconds;
    // Keeping the codes with a fresh time, instead of deleting those with an old one, also removes
    // codes that have no time row. If no fresh time is left, NOT IN over the empty set holds for
    // each code and the table is emptied.
    s.run("DELETE FROM book_invites WHERE code NOT IN (SELECT code FROM book_invite_times WHERE createtime>=?)",
          {bound});
    // Also clears the times of codes that book/delete has already taken out of book_invites.
    s.run("DELETE FROM book_invite_times WHERE createtime<?", {bound});
}
Reply notOwner() { return Reply::error(30403, "Only the owner of the book can do this"); }

// A drawn cover picture: a gradient of its own colours for each number.
std::string drawBookCover(int n) {
    QImage img(694, 280, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, img.width(), img.height());
    // The hue steps by 53 degrees per number and wraps at 360: n=1 runs from hue 53 to 123, n=7
    // from 11 (371-360) to 81. n must not be negative, because the remainder would then be a
    // negative hue.
    g.setColorAt(0, QColor::fromHsv((n * 53) % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv((n * 53 + 70) % 360, 180, 160));
    p.fillRect(img.rect(), g);
    // The painter has to let go of the image before it is encoded.
    p.end();
    return imageBytes(img, "JPG", 85);
}

} // namespace routes_book_impl

using namespace routes_book_impl;

// Creates a book of type 4 for the owner with the given members and returns its id. The members
// need no invitation code, and the owner may appear in the list too, since addMember ignores
// repeats.
long long putSharedBook(Store& s, const std::string& owner, const std::string& name,
                        const std::vector<std::string>& members) {
    ensureBookSchema(s);
    // Held until the return, so that the id, the count used for sort, the book, its members and
    // its categories are written as one step for others who take this lock.
    std::lock_guard lock(s.mutex());
    const long long id = s.nextId("book");
    const long long sort = s.queryOne("SELECT COUNT(*) AS n FROM books WHERE userid=?", {owner}).value()["n"];
    s.run("INSERT INTO books(bookid, userid, name, cover, createtime, sort, type, visible, config) "
          "VALUES(?,?,?,?,?,?,?,1,?)",
          {id, owner, name, Json(nullptr), nowSeconds(), sort, Json(4), Json(nullptr)});
    // The owner needs a member row as well: book/members and book/invitecode look only at
    // book_members and would otherwise answer the owner with "not found".
    addMember(s, id, owner);
    for (const std::string& uid : members)
        addMember(s, id, uid);
    // The new book starts with a copy of the categories of the owner's initial book.
    copyCategoryTree(s, owner, -1, id, owner);
    return id;
}

// Registers the handlers. Some of them capture the server by reference to read its base URL at
// request time, so the server must outlive its routes.
void registerBookRoutes(StandinServer& server) {
    ensureBookSchema(server.store());

    server.addRoute("book/list", true, [](Call& c, Store& s) {
        // 1, also the default, lists the visible books, 0 the hidden ones, and other values list
        // both. The initial book cannot be hidden, so it is left out for 0 alone.
        const long long t = c.integer("t", 1);
        std::string sql = "SELECT b.* FROM books b WHERE (b.userid=? OR EXISTS (SELECT 1 FROM book_members m "
                          "WHERE m.bookid=b.bookid AND m.uid=?))";
        if (t == 1)
            sql += " AND b.visible=1";
        else if (t == 0)
            sql += " AND b.visible<>1";
        std::vector<Json> books;
        if (t != 0) books.push_back(bookJson(s, initialRow(s, c.userId), c.userId));
        for (const Json& row : s.query(sql, {c.userId, c.userId}))
            books.push_back(bookJson(s, row, c.userId));
        // Sorting happens after bookJson because the user's own order is applied there. Equal
        // places fall back on the id: the initial book (0, -1) comes before a first own book (0,
        // 5). A sort that is not a number counts as -1 and goes ahead of place 0.
        auto key = [](const Json& b) {
            return std::pair(b["sort"].is_number() ? b["sort"].get<long long>() : -1, b["bookid"].get<long long>());
        };
        std::stable_sort(books.begin(), books.end(), [&](const Json& a, const Json& b) { return key(a) < key(b); });
        Json list = Json::array();
        for (Json& b : books)
            list.push_back(std::move(b));
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("book/submit", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const std::string name = trim(v->value("name", std::string()));
        if (name.empty() || utf8Length(name) > 24) return Reply::error(400, "A book name has 1 to 24 characters");
        // The key must be present even when no range is wanted. An empty string or a value that is
        // not a string then clears the config, so an edit without the key is refused instead of
        // silently dropping the range.
        if (!v->contains("range")) return Reply::error(400, "range is missing");
        const Json& range = (*v)["range"];
        const Json config =
            range.is_string() && !range.get<std::string>().empty() ? Json{{"range", range}} : Json(nullptr);
        const Json cover = v->contains("cover") ? (*v)["cover"] : Json(nullptr);
        const Json type = v->contains("type") ? (*v)["type"] : Json(nullptr);
        // The type's name is the server's, recorded with the type.
        Json typeName = nullptr;
        // Type 2 gives "Travel". A missing type leaves both type and typeName null.
        for (const auto& t : kTypeNames)
            if (type.is_number_integer() && type.get<long long>() == std::stoll(t[0])) typeName = t[1];
        long long id = 0;
        if (v->contains("bookid")) {
            // An id that is not an integer becomes -2, so it is not taken for the initial book at
            // -1 and goes through the lookup in books instead.
            id = (*v)["bookid"].is_number_integer() ? (*v)["bookid"].get<long long>() : -2;
            if (id == -1) {
                // Called for its side effect: the row must exist, or the UPDATE would match
                // nothing and the edit would be lost. A type in v is not stored for this book.
                initialRow(s, c.userId);
                s.run("UPDATE initial_books SET name=?, cover=?, config=? WHERE userid=?",
                      {name, cover, config.is_null() ? Json(nullptr) : Json(config.dump()), c.userId});
                return Reply::ok(Json{{"v", bookJson(s, initialRow(s, c.userId), c.userId)}});
            }
            auto row = bookRow(s, id);
            if (!row) return bookNotFound();
            if ((*row)["userid"] != c.userId) return notOwner();
            // COALESCE keeps the stored type and its name when the caller sends no type. Name,
            // cover and config are replaced each time, so a missing cover clears the old one.
            s.run("UPDATE books SET name=?, cover=?, type=COALESCE(?, type), typename=COALESCE(?, typename), config=? "
                  "WHERE bookid=?",
                  {name, cover, type, typeName, config.is_null() ? Json(nullptr) : Json(config.dump()), id});
        } else {
            id = s.nextId("book");
            // The number of books the user owns becomes the place of the new one: 0 for the first,
            // 1 for the second. After a deletion two books can share a place; book/list then
            // orders them by id.
            const long long sort =
                s.queryOne("SELECT COUNT(*) AS n FROM books WHERE userid=?", {c.userId}).value()["n"];
            s.run("INSERT INTO books(bookid, userid, name, cover, createtime, sort, type, visible, typename, config) "
                  "VALUES(?,?,?,?,?,?,?,1,?,?)",
                  {id, c.userId, name, cover, nowSeconds(), sort, type, typeName,
                   config.is_null() ? Json(nullptr) : Json(config.dump())});
            addMember(s, id, c.userId);
        }
        return Reply::ok(Json{{"v", bookJson(s, *bookRow(s, id), c.userId)}});
    });

    server.addRoute("book/delete", true, [](Call& c, Store& s) {
        // A call without bookid reads as -1 and is refused like the initial book, so nothing is
        // deleted by default.
        const long long id = c.integer("bookid", -1);
        if (id == -1) return initialRefused();
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId) return notOwner();
        // Other tables refer to the book by its id alone, with no foreign keys declared here, so
        // its bills, members and codes are each removed explicitly.
        deleteBillsOfBook(s, id, c.userId);
        s.run("DELETE FROM books WHERE bookid=?", {id});
        s.run("DELETE FROM book_members WHERE bookid=?", {id});
        s.run("DELETE FROM book_invites WHERE bookid=?", {id});
        return Reply::ok();
    });

    server.addRoute("book/copy", true, [](Call& c, Store& s) {
        // -1 copies the initial book. The default of -2 keeps a call without v from doing that.
        const long long src = c.integer("v", -2);
        std::optional<Json> row = src == -1 ? std::optional<Json>(initialRow(s, c.userId)) : bookRow(s, src);
        if (!row) return bookNotFound();
        // A stranger gets the same answer as for an id that does not exist.
        if ((*row)["userid"] != c.userId && !isMember(s, src, c.userId)) return bookNotFound();
        const long long id = s.nextId("book");
        const long long sort = s.queryOne("SELECT COUNT(*) AS n FROM books WHERE userid=?", {c.userId}).value()["n"];
        s.run("INSERT INTO books(bookid, userid, name, cover, createtime, sort, type, visible, typename, config) "
              "VALUES(?,?,?,?,?,?,?,1,?,?)",
              {id, c.userId, (*row)["name"], (*row)["cover"], nowSeconds(), sort + 1, (*row)["type"],
               (*row)["typename"], (*row)["config"]});
        // The caller owns the copy and is its one member. Name, cover, type, config and categories
        // come across; the members and bills of the source do not.
        addMember(s, id, c.userId);
        copyCategoryTree(s, c.userId, src, id, c.userId);
        return Reply::ok(Json{{"v", bookJson(s, *bookRow(s, id), c.userId)}});
    });

    server.addRoute("book/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of book ids");
        std::vector<long long> ids;
        // The whole list is checked before the first write, so a bad, repeated or foreign id
        // leaves the saved order as it was.
        for (const Json& id : *v) {
            if (!id.is_number_integer()) return Reply::error(400, "book ids are integers");
            const long long bookId = id.get<long long>();
            if (std::find(ids.begin(), ids.end(), bookId) != ids.end()) {
                return Reply::error(400, "A book id is listed twice");
            }
            if (bookId != -1) {
                auto row = bookRow(s, bookId);
                if (!row || ((*row)["userid"] != c.userId && !isMember(s, bookId, c.userId))) return bookNotFound();
            }
            ids.push_back(bookId);
        }
        // Places follow the list: [7, -1, 3] stores 0 for book 7, 1 for the initial book and 2 for
        // book 3. Books left out keep the place they had.
        long long sort = 0;
        for (long long id : ids) {
            s.run("INSERT OR REPLACE INTO book_orders(userid, bookid, sort) VALUES(?,?,?)", {c.userId, id, sort++});
        }
        return Reply::ok();
    });

    server.addRoute("book/visible", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        if (id == -1) return initialRefused();
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId && !isMember(s, id, c.userId)) return bookNotFound();
        // The call carries no wanted state, so sending it twice restores the first one. The flag
        // belongs to the book's row and therefore changes for its owner and members alike.
        s.run("UPDATE books SET visible=CASE WHEN visible=1 THEN 0 ELSE 1 END WHERE bookid=?", {id});
        return Reply::ok();
    });

    server.addRoute("book/config", true, [](Call& c, Store& s) {
        const long long id = c.integer("did", -2);
        // For -1 this also creates the row the UPDATE below relies on. Its userid is the caller's,
        // so the owner check passes.
        auto row = id == -1 ? std::optional<Json>(initialRow(s, c.userId)) : bookRow(s, id);
        if (!row) return bookNotFound();
        if ((*row)["userid"] != c.userId) return notOwner();
        auto v = c.json("v");
        if (!v || !v->is_object() || !v->contains("range")) return Reply::error(400, "v must hold range");
        const Json& range = (*v)["range"];
        // Stored as text such as {"range":"..."}, the form bookJson parses. A range that is empty
        // or not a string stores null.
        const Json config = range.is_string() && !range.get<std::string>().empty() ? Json(Json{{"range", range}}.dump())
                                                                                   : Json(nullptr);
        if (id == -1)
            s.run("UPDATE initial_books SET config=? WHERE userid=?", {config, c.userId});
        else
            s.run("UPDATE books SET config=? WHERE bookid=?", {config, id});
        return Reply::ok();
    });

    server.addRoute("book/members", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        // The initial book is the caller's own and shared with nobody.
        if (id == -1) {
            const Json user = userJson(s, c.userId);
            return Reply::ok(
                Json{{"list", Json::array({memberJson(-1, c.userId, user.is_object() ? user["name"] : Json(nullptr),
                                                      user.is_object() ? user["avatar"] : Json(nullptr))})}});
        }
        if (!bookRow(s, id) || !isMember(s, id, c.userId)) return bookNotFound();
        return Reply::ok(Json{{"list", membersJson(s, id)}});
    });

    server.addRoute("book/quit", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        const std::string member = c.str("v");
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        const std::string owner = (*row)["userid"].get<std::string>();
        // Two cases are allowed: the owner removes someone else, or a member removes themselves.
        // Both exclude the owner as the one removed, which keeps the owner's row in book_members.
        // One member trying to remove another fits neither case.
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
        if (id == -1) return initialRefused();
        if (!bookRow(s, id) || !isMember(s, id, c.userId)) return bookNotFound();
        // Must run before the lookup, or an expired code could be found and handed out again.
        dropExpiredInvites(s);
        auto existing = s.queryOne("SELECT code FROM book_invites WHERE bookid=?", {id});
        std::string code;
        // A live code is reused with its old creation time: asked for again after 200 seconds, it
        // has 100 left.
        if (existing) {
            code = (*existing)["code"].get<std::string>();
        } else {
            const std::string hex = Store::randomHex(4);
            // Turns each hex character into a digit by its character code modulo 10: '0' is 48 and
            // gives 8, 'a' is 97 and gives 7.
            for (char ch : hex)
                code += char('0' + (static_cast<unsigned char>(ch) % 10));
            s.run("INSERT INTO book_invites(code, bookid) VALUES(?,?)", {code, id});
            s.run("INSERT OR REPLACE INTO book_invite_times(code, createtime) VALUES(?,?)", {code, nowSeconds()});
        }
        return Reply::ok(Json{{"v", code}});
    });

    // Shows the book behind a code without joining it, so the caller need not be a member.
    server.addRoute("book/infobycode", true, [](Call& c, Store& s) {
        dropExpiredInvites(s);
        auto inv = s.queryOne("SELECT bookid FROM book_invites WHERE code=?", {c.str("v")});
        if (!inv) return Reply::error(30405, "Invitation code not found");
        auto row = bookRow(s, (*inv)["bookid"].get<long long>());
        if (!row) return bookNotFound();
        return Reply::ok(Json{{"v", bookJson(s, *row, c.userId)}});
    });

    server.addRoute("book/addbycode", true, [](Call& c, Store& s) {
        dropExpiredInvites(s);
        auto inv = s.queryOne("SELECT bookid FROM book_invites WHERE code=?", {c.str("v")});
        if (!inv) return Reply::error(30405, "Invitation code not found");
        const long long id = (*inv)["bookid"].get<long long>();
        auto row = bookRow(s, id);
        if (!row) return bookNotFound();
        // Joining before bookJson runs puts the caller in the returned member list. The code is
        // not used up: others can join with it until it expires, and joining twice has no further
        // effect.
        addMember(s, id, c.userId);
        return Reply::ok(Json{{"v", bookJson(s, *row, c.userId)}});
    });

    server.addRoute("book/typeList", false, [&server](Call&, Store&) {
        Json list = Json::array();
        for (const auto& t : kTypeNames) {
            // The icon path is answered by the res/book_type_ route below, so the two must agree.
            list.push_back(Json{{"type", std::stoi(t[0])},
                                {"name", t[1]},
                                {"desc", std::string(t[1]) + " book"},
                                {"icon", server.baseUrl() + "res/book_type_" + t[0] + ".jpg"},
                                {"range", nullptr}});
        }
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("settings/headimages", false, [&server](Call&, Store&) {
        Json list = Json::array();
        // The six links match the range 1 to 6 and the optional "!headerimages2" ending in the
        // cover route's pattern.
        for (int i = 1; i <= 6; ++i)
            list.push_back(server.baseUrl() + "res/headerimages2/cover" + std::to_string(i) + ".jpg!headerimages2");
        return Reply::ok(Json{{"list", list}});
    });

    // The resource host's offered covers and the picture behind the chooser's upload cell.
    server.addRawPrefixRoute("GET", "res/headerimages2/cover", [](const RecordedRequest& r, Store&) {
        // The route matches by prefix, so the pattern checks the rest of the path and picks out
        // the number. It is static to be compiled once.
        static const std::regex pattern("^res/headerimages2/cover([1-6])\\.jpg(!headerimages2)?$");
        std::smatch m;
        if (!std::regex_match(r.path, m, pattern)) return RawReply{404, "text/plain", "no such cover"};
        return RawReply{200, "image/jpeg", drawBookCover(std::atoi(m[1].str().c_str()))};
    });
    server.addRawPrefixRoute("GET", "res/book_type_", [](const RecordedRequest& r, Store&) {
        static const std::regex pattern("^res/book_type_([1-4])\\.jpg$");
        std::smatch m;
        if (!std::regex_match(r.path, m, pattern)) return RawReply{404, "text/plain", "no such type"};
        // The offset gives types 1 to 4 the pictures 11 to 14, with colours apart from covers 1 to
        // 6 and the upload picture 9.
        return RawReply{200, "image/jpeg", drawBookCover(10 + std::atoi(m[1].str().c_str()))};
    });
    server.addRawPrefixRoute("GET", "res/custom_book_cover.jpg", [](const RecordedRequest&, Store&) {
        return RawReply{200, "image/jpeg", drawBookCover(9)};
    });
    // Help pages of books and of shared books.
    server.addRawRoute("GET", "book.html", [](const RecordedRequest&, Store&) {
        return helpPage("Books", "A book keeps its own bills, categories and budgets. Hidden books stay out of the "
                                 "lists until they are shown again from the Hidden Books page.");
    });
    server.addRawRoute("GET", "sharebook.html", [](const RecordedRequest&, Store&) {
        return helpPage("Shared books", "The owner of a book makes an 8-digit invitation code on the book's settings "
                                        "page. The code is valid for 5 minutes.");
    });

    server.addRoute("data/clearbook", true, [](Call& c, Store& s) {
        const long long id = c.integer("bookid", -1);
        // There is no row in books for -1, so the initial book passes both checks below. It is
        // also what a call without bookid means here.
        auto row = bookRow(s, id);
        if (id != -1 && !row) return bookNotFound();
        if (row && (*row)["userid"] != c.userId) return notOwner();
        // A missing start or end reads as -1 and is refused. An end equal to start is accepted.
        if (c.integer("start", -1) < 0 || c.integer("end", -1) < c.integer("start", -1)) {
            return Reply::error(400, "start and end are a time range in seconds");
        }
        deleteBillsInRange(s, id, c.userId, c.integer("start", -1), c.integer("end", -1));
        return Reply::ok();
    });

    server.addRoute("data/mergebook", true, [](Call& c, Store& s) {
        const long long from = c.integer("bookid", -2);
        const long long to = c.integer("did", -2);
        // Also catches a call without both ids, as each would then be -2.
        if (from == to) return Reply::error(400, "The two books are the same");
        // Both books must belong to the caller; membership is not enough. The initial book needs
        // no check because it is the caller's own.
        for (long long id : {from, to}) {
            if (id == -1) continue;
            auto row = bookRow(s, id);
            if (!row) return bookNotFound();
            if ((*row)["userid"] != c.userId) return notOwner();
        }
        // The receiving book gains the categories it lacks and the source's members.
        if (auto tree = categoryTreeFor(s, c.userId, from, false)) {
            // Lower levels are handled first, so a category's parent is dealt with before the
            // category itself.
            for (const Json& cat : s.query("SELECT id FROM categories WHERE tree=? ORDER BY level, id", {*tree}))
                sameNamedCategory(s, cat["id"].get<long long>(), c.userId, to);
        }
        // Skipped when either side is the initial book, which is not shared. People who are
        // already in the receiving book keep their row.
        if (from != -1 && to != -1) {
            for (const Json& m : s.query("SELECT uid FROM book_members WHERE bookid=? ORDER BY rowid", {from}))
                addMember(s, to, m["uid"].get<std::string>());
        }
        // Each bill moves with its category mapped to the receiving book's one of the same name.
        for (StoredBill& b : listBillsOfBook(s, from, c.userId)) {
            Json bill = b.bill;
            const long long cate = jsonInt(bill.value("cateid", Json(-1)), -1);
            // Bills without a positive category id keep the value they have. When no category can
            // be mapped the field becomes null, so the bill does not point into the source book's
            // categories.
            if (cate > 0) {
                auto mapped = sameNamedCategory(s, cate, c.userId, to);
                bill["cateid"] = mapped ? Json(*mapped) : Json(nullptr);
            }
            bill["bookid"] = to;
            // A new version, so pulls bring the move, but the bill's own update time: a change
            // still waiting on a device is newer and wins its push and the pull.
            putBill(s, b.ownerId, bill);
        }
        return Reply::ok();
    });
}

} // namespace standin
