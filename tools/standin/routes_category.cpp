#include "bill_store.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include <algorithm>
#include <map>

namespace standin {

namespace routes_category_impl {

// One default category with its English and Chinese names. The struct nests itself through a
// vector, which C++17 permits for a type that is still incomplete. Seeding reads only one level of
// subs, matching the two levels the routes keep.
struct SeedNode {
    const char* en;
    const char* zh;
    const char* icon;
    int editable;
    std::vector<SeedNode> subs;
};

const std::vector<SeedNode>& spendSeed() {
    // Built on first use and then shared by reference. List order matters, because seedTree turns
    // positions into sort values.
    static const std::vector<SeedNode> seed = {
        {"Food",
         "三餐",
         "cateic_yinshi.png",
         1,
         {{"Breakfast", "早餐", "ic_cate2_zaocan.png", 1, {}},
          {"Lunch", "午餐", "ic_cate2_wucan.png", 1, {}},
          {"Dinner", "晚餐", "ic_cate2_wancan.png", 1, {}}}},
        {"Shopping", "购物", "cateic_gouwu.png", 1, {}},
        {"Traffic",
         "交通",
         "cateic_jiaotong.png",
         1,
         {{"Subway", "地铁", "ic_cate2_ditie2.png", 1, {}},
          {"Bus", "公交", "ic_cate2_gongjiao.png", 1, {}},
          {"Taxi", "打车", "ic_cate2_dache.png", 1, {}}}},
        {"Travel", "旅行", "cateic_lvxing.png", 1, {}},
        {"Other", "其他", "cateic_other.png", 0, {}},
    };
    return seed;
}

const std::vector<SeedNode>& incomeSeed() {
    static const std::vector<SeedNode> seed = {
        {"Salary", "工资", "cateic_gongzi.png", 1, {}},
        {"Bonus", "奖金", "cateic_jiangjin.png", 1, {}},
        {"Investment", "理财", "cateic_licai.png", 1, {}},
        {"Other", "其他", "cateic_other.png", 0, {}},
    };
    return seed;
}

// Each statement is IF NOT EXISTS, so repeated calls are harmless. In categories, type 0 is
// spending and 1 is income, parentid -1 marks a first-level row, and bookid is -1 for a user's own
// tree. The category_trees table records which trees have been set up, separately from their rows.
void ensureSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, tree TEXT NOT NULL, bookid INTEGER NOT "
           "NULL, owner TEXT NOT NULL, type INTEGER NOT NULL, name TEXT, icon TEXT, sort INTEGER NOT NULL DEFAULT 0, "
           "editable INTEGER NOT NULL DEFAULT 1, parentid INTEGER NOT NULL DEFAULT -1, level INTEGER NOT NULL "
           "DEFAULT 1)");
    s.exec("CREATE INDEX IF NOT EXISTS categories_tree ON categories (tree, type)");
    s.exec("CREATE TABLE IF NOT EXISTS category_trees (tree TEXT PRIMARY KEY)");
}

// Inserts one row and returns its new id. The level is derived from parentId rather than passed
// in: parentId 7 gives level 2, parentId -1 gives level 1. The caller must supply the parent's own
// tree, book and type, as nothing is checked here.
long long insertCategory(Store& s, const std::string& tree, long long bookId, const std::string& owner, int type,
                         const std::string& name, const Json& icon, long long sort, int editable, long long parentId) {
    const long long id = s.nextId("category");
    s.run("INSERT INTO categories (id, tree, bookid, owner, type, name, icon, sort, editable, parentid, level) "
          "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
          {id, tree, bookId, owner, type, name, icon, sort, editable, parentId, parentId > 0 ? 2 : 1});
    return id;
}

// Writes both default lists into a tree that has no rows yet; running it twice would duplicate
// them, so categoryTreeFor guards the call. Each first-level row is inserted before its subs
// because they need its id.
void seedTree(Store& s, const std::string& tree, long long bookId, const std::string& owner, bool zh) {
    for (int type = 0; type <= 1; ++type) {
        // Sort restarts at 0 for each type, and subSort for each parent. In spending, Food gets 0,
        // Shopping 1 and Traffic 2, while Subway, Bus and Taxi get 0, 1 and 2 under Traffic.
        long long sort = 0;
        for (const SeedNode& n : type == 0 ? spendSeed() : incomeSeed()) {
            const long long id =
                insertCategory(s, tree, bookId, owner, type, zh ? n.zh : n.en, n.icon, sort++, n.editable, -1);
            long long subSort = 0;
            for (const SeedNode& sub : n.subs)
                insertCategory(s, tree, bookId, owner, type, zh ? sub.zh : sub.en, sub.icon, subSort++, sub.editable,
                               id);
        }
    }
}

// Maps a table row to the shape sent to the client: owner goes out as userid, and the internal
// tree key is left out.
Json categoryJson(const Json& row) {
    return Json{
        {"id", row["id"]},       {"name", row["name"]},    {"type", row["type"]},         {"sort", row["sort"]},
        {"icon", row["icon"]},   {"userid", row["owner"]}, {"editable", row["editable"]}, {"parentid", row["parentid"]},
        {"level", row["level"]}, {"bookid", row["bookid"]}};
}

std::optional<Json> categoryRow(Store& s, long long id) {
    return s.queryOne("SELECT * FROM categories WHERE id=?", {id});
}

// The caller's access to a category: its row when the caller may change that tree.
std::optional<Json> usableCategory(Store& s, const Call& c, long long id) {
    // Access depends on the tree key. A "u:" tree belongs to exactly one user, so the key must
    // equal "u:" plus the caller's id; any other tree is a book's, and canUseBook decides on the
    // row's bookid. A missing row and a refused one both give nullopt, so callers answer the same
    // for either.
    auto row = categoryRow(s, id);
    if (!row) return std::nullopt;
    const std::string tree = (*row)["tree"].get<std::string>();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (tree.rfind("u:", 0) == 0) {
        if (tree != "u:" + c.userId) return std::nullopt;
    } else if (!canUseBook(s, c.userId, (*row)["bookid"].get<long long>())) {
        return std::nullopt;
    }
    return row;
}

Reply notFound() { return Reply::error(30404, "Category not found"); }

// Where a new category goes: a sub-category takes the tree, book and type of its first-level
// parent (the client sends "t" 0 and no "bookid" for it); a first-level one those the call names.
struct NewPlace {
    std::string tree;
    long long bookId = -1;
    int type = 0;
};
// Finds the tree, book and type for an insert, or nullopt when the parent or book is not usable.
// The type argument counts only for first-level categories.
std::optional<NewPlace> placeOfNew(Store& s, const Call& c, long long parentId, int type) {
    if (parentId > 0) {
        auto parent = usableCategory(s, c, parentId);
        // Refusing a parent that is itself a sub-category keeps trees at two levels, which is all
        // categoryList reads.
        if (!parent || (*parent)["level"] != 1) return std::nullopt;
        return NewPlace{(*parent)["tree"].get<std::string>(), (*parent)["bookid"].get<long long>(),
                        int((*parent)["type"].get<long long>())};
    }
    // Without a bookid this resolves to the caller's own tree. The call may also create and seed
    // that tree, so a first insert lands next to the defaults.
    auto tree = categoryTreeFor(s, c.userId, c.integer("bookid", -1), wantsChinese(c));
    if (!tree) return std::nullopt;
    return NewPlace{*tree, c.integer("bookid", -1), type};
}

// The sort inside the stored body can be out of date, since tag/reordergroup changes only the
// record's own sort field. The record's value therefore overwrites it.
Json groupJson(const Record& r, Json tags) {
    Json g = r.body;
    g["sort"] = r.sort;
    g["tags"] = std::move(tags);
    return g;
}

// The bill-type pictures of the resource host ("res/app/cate_default_<name>.svg"): simple
// one-colour shapes of our own on a 24 x 24 grid, tinted by the client.
std::optional<std::string> billTypePicture(const std::string& name) {
    static const std::map<std::string, std::string> shapes = {
        {"transfer", "<path d='M4 8h13l-3-3 1.4-1.4L21 9l-5.6 5.4L14 13l3-3H4zM20 16H7l3 3-1.4 1.4L3 15l5.6-5.4L10 "
                     "11l-3 3h13z'/>"},
        {"creditpay", "<path d='M3 5h18a1 1 0 0 1 1 1v12a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1zm-0 3v3h19V8zm2 "
                      "6v2h6v-2z'/>"},
        {"debt", "<path d='M11 3h2v9l3-3 1.4 1.4L12 15.8 6.6 10.4 8 9l3 3zM4 17h16v4H4z'/>"},
        {"loan", "<path d='M11 16h2V7l3 3 1.4-1.4L12 3.2 6.6 8.6 8 10l3-3zM4 17h16v4H4z'/>"},
        {"lixi", "<path d='M7 4a3 3 0 1 1 0 6 3 3 0 0 1 0-6zm10 10a3 3 0 1 1 0 6 3 3 0 0 1 0-6zM18.4 4.2l1.4 1.4L5.6 "
                 "19.8l-1.4-1.4z'/>"},
        {"baoxiaopack", "<path d='M5 2h14v20l-3-2-2 2-2-2-2 2-2-2-3 2zm3 5v2h8V7zm0 4v2h8v-2zm0 4v2h5v-2z'/>"},
    };
    const auto it = shapes.find(name);
    if (it == shapes.end()) return std::nullopt;
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='96' height='96' fill='#000000'>" +
           it->second + "</svg>";
}

} // namespace routes_category_impl

// Returns the key of the tree for a user or a book and seeds it on first use. Book -1 means the
// user's own tree, such as "u:42"; book 7 gives "b:7". It yields nullopt only for a named book,
// when the user id is empty or the user may not use it. The zh flag matters only at the moment of
// seeding: later callers get the names as they were first written.
std::optional<std::string> categoryTreeFor(Store& s, const std::string& userId, long long bookId, bool zh) {
    using namespace routes_category_impl;
    ensureSchema(s);
    std::string tree;
    std::string owner;
    if (bookId == -1) {
        // Callers with no user id share one tree under kSignedOutOwner.
        owner = userId.empty() ? std::string(kSignedOutOwner) : userId;
        tree = "u:" + owner;
    } else {
        if (userId.empty() || !canUseBook(s, userId, bookId)) return std::nullopt;
        // Rows of a book's tree carry the book's owner, not the member who happened to open it
        // first. The caller stands in only when the books table has no such row.
        auto book = s.queryOne("SELECT userid FROM books WHERE bookid=?", {bookId});
        owner = book ? (*book)["userid"].get<std::string>() : userId;
        tree = "b:" + std::to_string(bookId);
    }
    // The insert is ignored when the key exists, so a count above 0 means this call created the
    // tree and must seed it. Testing the marker instead of counting categories means a tree whose
    // categories were all deleted stays empty rather than filling up again.
    if (s.run("INSERT OR IGNORE INTO category_trees (tree) VALUES (?)", {tree}) > 0)
        seedTree(s, tree, bookId, owner, zh);
    return tree;
}

// Copies the categories of one tree into a book's tree, with new ids and a new owner. The source
// is resolved through categoryTreeFor, so it may be seeded here first, with English names. Access
// is checked for fromUser on the source only; the caller answers for toBook.
void copyCategoryTree(Store& s, const std::string& fromUser, long long fromBook, long long toBook,
                      const std::string& toOwner) {
    using namespace routes_category_impl;
    auto from = categoryTreeFor(s, fromUser, fromBook, false);
    if (!from) return;
    const std::string tree = "b:" + std::to_string(toBook);
    // Claims the target key without seeding it, so the copy does not mix with defaults. If the key
    // is already there, the target has been set up before and nothing is copied.
    if (s.run("INSERT OR IGNORE INTO category_trees (tree) VALUES (?)", {tree}) == 0) return;
    std::map<long long, long long> ids;
    // Ordering by level puts parents ahead of their subs, so the ids map already holds the new
    // parent id when a sub is reached. If row 5 is copied as 40, a sub with parentid 5 is inserted
    // with parentid 40.
    for (const Json& row : s.query("SELECT * FROM categories WHERE tree=? ORDER BY level, id", {*from})) {
        const long long parent = row["parentid"].get<long long>();
        const long long newParent = parent > 0 && ids.count(parent) ? ids[parent] : -1;
        // A sub whose parent was not copied is dropped; inserting it with -1 would turn it into a
        // first-level category.
        if (parent > 0 && newParent < 0) continue;
        ids[row["id"].get<long long>()] =
            insertCategory(s, tree, toBook, toOwner, int(row["type"].get<long long>()), row["name"].get<std::string>(),
                           row["icon"], row["sort"].get<long long>(), int(row["editable"].get<long long>()), newParent);
    }
}

// Finds the counterpart of a category in another tree, creating it when there is none. A match
// needs the same type, name and parent, so for a sub the parent is mapped first by a recursive
// call, which may create that parent too. Subway under Traffic thus lands under the target's own
// Traffic. With toBook -1 the target is the user's own tree. Nullopt means the source is missing
// or the target book is not usable.
std::optional<long long> sameNamedCategory(Store& s, long long categoryId, const std::string& userId,
                                           long long toBook) {
    using namespace routes_category_impl;
    auto src = categoryRow(s, categoryId);
    if (!src) return std::nullopt;
    auto tree = categoryTreeFor(s, userId, toBook, false);
    if (!tree) return std::nullopt;
    long long parentId = -1;
    const long long srcParent = (*src)["parentid"].get<long long>();
    if (srcParent > 0) {
        auto parent = sameNamedCategory(s, srcParent, userId, toBook);
        if (!parent) return std::nullopt;
        parentId = *parent;
    }
    auto found = s.queryOne("SELECT id FROM categories WHERE tree=? AND type=? AND name=? AND parentid=?",
                            {*tree, (*src)["type"], (*src)["name"], parentId});
    if (found) return (*found)["id"].get<long long>();
    // Takes the owner from an existing row so that the whole tree keeps one owner; an empty tree
    // falls back to the user. Sort 500 places the new row after the seeds, which count up from 0,
    // and rows sharing 500 are listed by id.
    auto owner = s.queryOne("SELECT owner FROM categories WHERE tree=? LIMIT 1", {*tree});
    return insertCategory(s, *tree, toBook, owner ? (*owner)["owner"].get<std::string>() : userId,
                          int((*src)["type"].get<long long>()), (*src)["name"].get<std::string>(), (*src)["icon"], 500,
                          1, parentId);
}

// Builds the nested list for a tree that the caller has already resolved; no access check happens
// here. A negative type lists both kinds, spending first. Every first-level entry gets a sublist,
// an empty array when it has no subs.
Json categoryList(Store& s, const std::string& tree, int type) {
    using namespace routes_category_impl;
    Json list = Json::array();
    std::string sql = "SELECT * FROM categories WHERE tree=? AND level=1";
    std::vector<Json> params{tree};
    if (type >= 0) {
        sql += " AND type=?";
        params.emplace_back(type);
    }
    for (const Json& row : s.query(sql + " ORDER BY type, sort, id", params)) {
        Json c = categoryJson(row);
        Json subs = Json::array();
        // Subs are found by parentid alone. This relies on the move and level routes letting a sub
        // hang only from a parent in its own tree.
        for (const Json& sub : s.query("SELECT * FROM categories WHERE parentid=? ORDER BY sort, id", {row["id"]}))
            subs.push_back(categoryJson(sub));
        c["sublist"] = subs;
        list.push_back(c);
    }
    return list;
}

namespace routes_category_tagcur {
void ensureChangeSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS tag_group_changes (userid TEXT PRIMARY KEY, at INTEGER NOT NULL)");
}
void ensureCurrencySchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS currency_changes (code TEXT PRIMARY KEY, price REAL, dropped INTEGER NOT NULL "
           "DEFAULT 0)");
}
} // namespace routes_category_tagcur

// Stores a changed rate, one row per code. Replacing the row also sets dropped back to 0, so
// giving a rate to a dropped currency brings it back into the list. The mutex is held over both
// the table creation and the write.
void setCurrencyRate(Store& s, const std::string& code, double basePrice) {
    std::lock_guard lock(s.mutex());
    routes_category_tagcur::ensureCurrencySchema(s);
    s.run("INSERT OR REPLACE INTO currency_changes (code, price, dropped) VALUES (?, ?, 0)", {code, basePrice});
}

// Marks a currency as removed from the answer of currency/listv2. The replaced row loses any rate
// set earlier, because price becomes NULL.
void dropCurrency(Store& s, const std::string& code) {
    std::lock_guard lock(s.mutex());
    routes_category_tagcur::ensureCurrencySchema(s);
    s.run("INSERT OR REPLACE INTO currency_changes (code, price, dropped) VALUES (?, NULL, 1)", {code});
}

// Keeps one row per user, holding only the latest change. Routes that add, rename, delete or
// reorder groups call it after their writes.
void markTagGroupChange(Store& s, const std::string& userId) {
    std::lock_guard lock(s.mutex());
    routes_category_tagcur::ensureChangeSchema(s);
    s.run("INSERT OR REPLACE INTO tag_group_changes (userid, at) VALUES (?, ?)", {userId, nowMs()});
}

long long lastTagChangeMs(Store& s, const std::string& userId) {
    std::lock_guard lock(s.mutex());
    routes_category_tagcur::ensureChangeSchema(s);
    ensureTagSchema(s);
    long long last = 0;
    if (auto g = s.queryOne("SELECT at FROM tag_group_changes WHERE userid=?", {userId}))
        last = (*g)["at"].get<long long>();
    // MAX over no rows still returns one row, holding NULL. The is_number test skips it, so a user
    // with no tags and no group change gets 0.
    if (auto t = s.queryOne("SELECT MAX(updatetime) AS at FROM sync_tags WHERE userid=?", {userId});
        t && (*t)["at"].is_number())
        last = std::max(last, (*t)["at"].get<long long>());
    return last;
}

// Registers all handlers on the server. The tables are created first because many handlers query
// categories directly, without passing through categoryTreeFor.
void registerCategoryRoutes(StandinServer& server) {
    using namespace routes_category_impl;
    ensureSchema(server.store());
    ensureRecordSchema(server.store());

    server.addRoute("category/listv2", false, [](Call& c, Store& s) {
        const long long bookId = c.integer("bookid", -1);
        auto tree = categoryTreeFor(s, c.userId, bookId, wantsChinese(c));
        // The resolver fails only when a book was named, so the two answers separate a caller with
        // no user id from one who may not use that book. The sign-in error carries its own code
        // and text as a JSON string inside the message.
        if (!tree)
            return c.userId.empty() ? Reply::error(8888, Json{{"code", 40005}, {"msg", "Please sign in"}}.dump())
                                    : Reply::error(30404, "Book not found");
        return Reply::ok(Json{{"list", categoryList(s, *tree, int(c.integer("t", -1)))}});
    });

    server.addRoute("category/submitv2", true, [](Call& c, Store& s) {
        const std::string name = c.str("v");
        if (name.empty()) return Reply::error(400, "A category needs a name");
        // A missing "t" reads as -1 and is refused, for edits and sub-categories as well, even
        // though neither uses the value afterwards.
        const int type = int(c.integer("t", -1));
        if (type != 0 && type != 1) return Reply::error(400, "t must be 0 or 1");
        const long long id = c.integer("did", -1);
        const long long parentId = c.integer("parentid", -1);
        // With an id this is an edit, which changes name and icon only; type, parent and book in
        // the call have no effect.
        if (id > 0) {
            auto row = usableCategory(s, c, id);
            if (!row) return notFound();
            s.run("UPDATE categories SET name=?, icon=? WHERE id=?", {name, c.str("icon"), id});
            return Reply::ok(categoryJson(*categoryRow(s, id)));
        }
        auto place = placeOfNew(s, c, parentId, type);
        if (!place) return parentId > 0 ? notFound() : Reply::error(30404, "Book not found");
        // A new row takes the owner already used in the tree, so a member adding to a shared book
        // does not become the owner of that category.
        auto owner = s.queryOne("SELECT owner FROM categories WHERE tree=? LIMIT 1", {place->tree});
        const long long newId =
            insertCategory(s, place->tree, place->bookId, owner ? (*owner)["owner"].get<std::string>() : c.userId,
                           place->type, name, c.str("icon"), 500, 1, parentId);
        return Reply::ok(categoryJson(*categoryRow(s, newId)));
    });

    server.addRoute("category/submitmultiple", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list");
        const int type = int(c.integer("t", -1));
        if (type != 0 && type != 1) return Reply::error(400, "t must be 0 or 1");
        const long long parentId = c.integer("parentid", -1);
        auto place = placeOfNew(s, c, parentId, type);
        if (!place) return parentId > 0 ? notFound() : Reply::error(30404, "Book not found");
        const std::string* tree = &place->tree;
        const long long bookId = place->bookId;
        auto owner = s.queryOne("SELECT owner FROM categories WHERE tree=? LIMIT 1", {*tree});
        Json made = Json::array();
        Json repeats = Json::array();
        // Entries that are not objects or have no name are passed over silently. A name already
        // present under the same parent and type goes to repeats. Since each insert precedes the
        // next lookup, the list Tea, Tea in an empty place gives one made and one repeat.
        for (const Json& icon : *v) {
            if (!icon.is_object()) continue;
            const std::string name = icon.value("name", std::string());
            const Json iconText = icon.value("icon", Json(""));
            if (name.empty()) continue;
            if (s.queryOne("SELECT id FROM categories WHERE tree=? AND type=? AND name=? AND parentid=?",
                           {*tree, place->type, name, parentId})) {
                repeats.push_back(Json{{"name", name}, {"icon", iconText}});
                continue;
            }
            const long long id =
                insertCategory(s, *tree, bookId, owner ? (*owner)["owner"].get<std::string>() : c.userId, place->type,
                               name, iconText, 500, 1, parentId);
            made.push_back(categoryJson(*categoryRow(s, id)));
        }
        return Reply::ok(Json{{"list", made}, {"repeats", repeats}});
    });

    server.addRoute("category/movesubcate", true, [](Call& c, Store& s) {
        auto row = usableCategory(s, c, c.integer("did", -1));
        auto parent = usableCategory(s, c, c.integer("parentid", -1));
        // Both rows must share tree and type. Otherwise a sub could show up under another book's
        // parent or mix income with spending, because categoryList attaches subs by parentid
        // alone.
        if (!row || !parent || (*row)["level"] != 2 || (*parent)["level"] != 1 || (*parent)["tree"] != (*row)["tree"] ||
            (*parent)["type"] != (*row)["type"])
            return notFound();
        s.run("UPDATE categories SET parentid=? WHERE id=?", {(*parent)["id"], (*row)["id"]});
        return Reply::ok(categoryJson(*categoryRow(s, (*row)["id"].get<long long>())));
    });

    server.addRoute("category/changelevel", true, [](Call& c, Store& s) {
        auto row = usableCategory(s, c, c.integer("did", -1));
        if (!row) return notFound();
        const long long parentId = c.integer("parentid", -1);
        // A positive parentid turns the category into a sub of that parent; anything else makes it
        // first-level. parentid and level are written together, as the list query reads level and
        // the sub query reads parentid.
        if (parentId > 0) {
            auto parent = usableCategory(s, c, parentId);
            if (!parent || (*parent)["level"] != 1 || (*parent)["tree"] != (*row)["tree"] ||
                (*parent)["id"] == (*row)["id"])
                return notFound();
            // A category with subs would push them to a third level, which categoryList never
            // reads, so they would vanish from the client.
            if (s.queryOne("SELECT id FROM categories WHERE parentid=?", {(*row)["id"]}))
                return Reply::error(400, "A category with sub-categories cannot become one");
            s.run("UPDATE categories SET parentid=?, level=2 WHERE id=?", {parentId, (*row)["id"]});
        } else {
            s.run("UPDATE categories SET parentid=-1, level=1 WHERE id=?", {(*row)["id"]});
        }
        return Reply::ok(categoryJson(*categoryRow(s, (*row)["id"].get<long long>())));
    });

    // Counts the bills that use the category, split into the caller's and other people's, without
    // changing anything. Bills come from the category's book, and a bill with no cateid reads as
    // -1.
    server.addRoute("category/deletecheckv2", true, [](Call& c, Store& s) {
        auto row = usableCategory(s, c, c.integer("did", -1));
        if (!row) return notFound();
        int own = 0;
        int other = 0;
        const long long bookId = (*row)["bookid"].get<long long>();
        for (const StoredBill& b : listBillsOfBook(s, bookId, c.userId)) {
            if (jsonInt(b.bill.value("cateid", Json(-1)), -1) != (*row)["id"].get<long long>()) continue;
            (b.ownerId == c.userId ? own : other)++;
        }
        return Reply::ok(Json{{"count", own}, {"other", other}});
    });

    // Deletes a category after moving its bills to a replacement. The answer v 1 means deleted; v
    // 0 means it was kept because it has subs, has bills but no replacement, or holds other users'
    // bills that may not change book. All these checks come before the first write, so v 0 leaves
    // every bill as it was.
    server.addRoute("category/deletev2", true, [](Call& c, Store& s) {
        auto row = usableCategory(s, c, c.integer("did", -1));
        if (!row) return notFound();
        const long long id = (*row)["id"].get<long long>();
        const long long replacement = c.integer("newcateid", -1);
        // The replacement may lie in another book the caller can use: then only the caller's
        // bills move there (category and book), and others' bills keep the category alive.
        std::optional<Json> r;
        if (replacement > 0) {
            // The replacement must be usable, of the same type and a different category; moving
            // bills onto the row about to be deleted would leave them pointing at nothing.
            r = usableCategory(s, c, replacement);
            if (!r || (*r)["type"] != (*row)["type"] || replacement == id) return notFound();
        }
        const bool otherBook = r && (*r)["tree"] != (*row)["tree"];
        if (s.queryOne("SELECT id FROM categories WHERE parentid=?", {id})) return Reply::ok(Json{{"v", 0}});
        std::vector<StoredBill> bills;
        bool othersStay = false;
        // Sorts the affected bills into those to move and those that block. With two own bills and
        // one of another member, a replacement in the same tree moves all three, while one in
        // another tree sets othersStay and stops the deletion.
        for (StoredBill& b : listBillsOfBook(s, (*row)["bookid"].get<long long>(), c.userId)) {
            if (jsonInt(b.bill.value("cateid", Json(-1)), -1) != id) continue;
            if (otherBook && b.ownerId != c.userId)
                othersStay = true;
            else
                bills.push_back(std::move(b));
        }
        if ((!bills.empty() && replacement <= 0) || othersStay) return Reply::ok(Json{{"v", 0}});
        for (StoredBill& b : bills) {
            b.bill["cateid"] = replacement;
            if (otherBook) b.bill["bookid"] = (*r)["bookid"];
            b.bill["updatetime"] = nowSeconds();
            // Saved under the bill's own owner, not the caller, so another member's bill stays
            // theirs when its category changes.
            putBill(s, b.ownerId, b.bill);
        }
        s.run("DELETE FROM categories WHERE id=?", {id});
        return Reply::ok(Json{{"v", 1}});
    });

    server.addRoute("category/reorder2", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of ids");
        long long sort = 0;
        // Checks every id before writing any, so one bad id leaves the old order intact. The
        // second pass numbers by position: 7, 3, 9 get sort 0, 1, 2, and an id listed twice keeps
        // its later position.
        for (const Json& id : *v) {
            if (!id.is_number_integer() || !usableCategory(s, c, id.get<long long>()))
                return Reply::error(30404, "Category not found");
        }
        for (const Json& id : *v)
            s.run("UPDATE categories SET sort=? WHERE id=?", {sort++, id});
        return Reply::ok();
    });

    server.addRawPrefixRoute("GET", "res/app/cate_default_", [](const RecordedRequest& r, Store&) {
        const std::string prefix = "res/app/cate_default_";
        const std::string suffix = ".svg";
        // The length test demands at least one character of name and keeps the subtractions from
        // going below zero. For "res/app/cate_default_debt.svg" the prefix is 21 long and the
        // suffix 4, so 29 - 21 - 4 leaves the 4 characters "debt".
        if (r.path.size() > prefix.size() + suffix.size() &&
            r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string name = r.path.substr(prefix.size(), r.path.size() - prefix.size() - suffix.size());
            if (auto svg = billTypePicture(name)) return RawReply{200, "image/svg+xml", *svg};
        }
        return RawReply{404, "text/plain", "no such picture"};
    });

    server.addRoute("category/iconlist", false, [](Call& c, Store&) {
        return Reply::ok(Json{{"list", seedCategoryIcons(wantsChinese(c))}});
    });

    // ---- tags ----

    server.addRoute("tag/list", true, [](Call& c, Store& s) {
        // Nothing changed since the caller's last list: an empty answer.
        const long long lastTime = c.integer("lasttime", 0);
        if (lastTime > 0 && lastTime >= lastTagChangeMs(s, c.userId)) return Reply::ok(Json{{"list", Json::array()}});
        std::map<std::string, Json> byGroup;
        for (const Json& t : listTags(s, c.userId)) {
            const std::string gid = jsonText(t.value("groupid", Json(nullptr)));
            byGroup[gid].push_back(t);
        }
        Json list = Json::array();
        for (const Record& g : listRecords(s, "taggroup", c.userId)) {
            Json tags = byGroup.count(g.id) ? byGroup[g.id] : Json::array();
            // Groups that were matched are erased, so whatever remains in byGroup belongs to no
            // existing group. With only group g1 stored, a tag of g1 is listed there, and one
            // naming a vanished g9 falls through to the loose tags.
            byGroup.erase(g.id);
            list.push_back(groupJson(g, tags));
        }
        // Tags of no group, and of a group that is gone, sit in the group with an empty id.
        Json loose = Json::array();
        for (auto& [gid, tags] : byGroup) {
            for (Json& t : tags) {
                // Changes only the copy in the answer; the stored tag keeps its groupid.
                t["groupid"] = nullptr;
                loose.push_back(t);
            }
        }
        list.push_back(Json{{"id", ""},
                            {"name", ""},
                            {"bookid", nullptr},
                            {"userid", c.userId},
                            {"sort", 0},
                            {"createtime", 0},
                            {"tags", loose}});
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("tag/submitgroup", true, [](Call& c, Store& s) {
        const std::string name = c.str("v");
        if (name.empty()) return Reply::error(400, "A group needs a name");
        Record r;
        // With "did" the call renames a group and keeps its position and other fields. Without it
        // a new group is made.
        if (c.field("did")) {
            auto old = ownRecord(s, "taggroup", c.str("did"), c.userId);
            if (!old) return Reply::error(30404, "Tag group not found");
            r = *old;
        } else {
            r.id = "g" + Store::randomHex(8);
            r.owner = c.userId;
            // The count of existing groups serves as the next position: with groups at 0, 1 and 2,
            // the new one gets 3.
            r.sort = listRecords(s, "taggroup", c.userId).size();
            r.body = Json{{"id", r.id},         {"name", ""},     {"bookid", nullptr},
                          {"userid", c.userId}, {"sort", r.sort}, {"createtime", nowSeconds()}};
        }
        r.body["name"] = name;
        putRecord(s, "taggroup", r);
        markTagGroupChange(s, c.userId);
        Json g = r.body;
        g["sort"] = r.sort;
        return Reply::ok(g);
    });

    server.addRoute("tag/deletegroup", true, [](Call& c, Store& s) {
        auto g = ownRecord(s, "taggroup", c.str("did"), c.userId);
        if (!g) return Reply::error(30404, "Tag group not found");
        // Tags are released before their group is deleted, so they survive as ungrouped tags
        // instead of being deleted with it.
        for (Json t : listTags(s, c.userId)) {
            if (jsonText(t.value("groupid", Json(nullptr))) != g->id) continue;
            t["groupid"] = nullptr;
            putTag(s, c.userId, t);
        }
        deleteRecord(s, "taggroup", g->id);
        markTagGroupChange(s, c.userId);
        return Reply::ok();
    });

    server.addRoute("tag/submittag", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const std::string name = v->value("name", std::string());
        if (name.empty()) return Reply::error(400, "A tag needs a name");
        Json groupId = v->value("groupid", Json(nullptr));
        // An empty group id is the ungrouped group.
        if (groupId.is_string() && groupId.get<std::string>().empty()) groupId = nullptr;
        // A group must exist and belong to the caller before a tag can name it; null skips the
        // check, as it stands for no group.
        if (!groupId.is_null() && !ownRecord(s, "taggroup", jsonText(groupId), c.userId))
            return Reply::error(30404, "Tag group not found");
        Json t;
        if (c.field("did")) {
            auto old = findTag(s, c.userId, c.str("did"));
            if (!old) return Reply::error(30404, "Tag not found");
            t = *old;
        } else {
            const std::string id = "t" + Store::randomHex(8);
            const long long sort = (long long)listTags(s, c.userId).size();
            t = Json{{"id", id},          {"groupid", nullptr}, {"name", ""},       {"sort", sort},
                     {"bookid", nullptr}, {"userid", c.userId}, {"color", nullptr}, {"createtime", nowSeconds()},
                     {"updatetime", 0},   {"status", 1}};
        }
        t["name"] = name;
        // A new tag takes the group and colour as sent, even when null. On an edit, null means not
        // given, and the stored value stays.
        if (!c.field("did") || !groupId.is_null()) t["groupid"] = groupId;
        const Json color = v->value("color", Json(nullptr));
        if (!color.is_null() || !c.field("did")) t["color"] = color;
        t["updatetime"] = nowSeconds();
        putTag(s, c.userId, t);
        return Reply::ok(t);
    });

    server.addRoute("tag/deletetag", true, [](Call& c, Store& s) {
        if (!findTag(s, c.userId, c.str("did"))) return Reply::error(30404, "Tag not found");
        deleteTag(s, c.userId, c.str("did"));
        return Reply::ok();
    });

    server.addRoute("tag/archivetag", true, [](Call& c, Store& s) {
        // Works as a toggle between status 1 and 2: a tag at 2 goes back to 1, and any other
        // value, or a missing status read as 1, becomes 2.
        auto t = findTag(s, c.userId, c.str("did"));
        if (!t) return Reply::error(30404, "Tag not found");
        (*t)["status"] = jsonInt(t->value("status", Json(1)), 1) == 2 ? 1 : 2;
        (*t)["updatetime"] = nowSeconds();
        putTag(s, c.userId, *t);
        return Reply::ok(*t);
    });

    server.addRoute("tag/reordergroup", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of ids");
        // Records are collected first and written afterwards, so an unknown id ends the call
        // before any position has changed.
        std::vector<Record> records;
        for (const Json& id : *v) {
            auto r = ownRecord(s, "taggroup", jsonText(id), c.userId);
            if (!r) return Reply::error(30404, "Not found");
            records.push_back(*r);
        }
        long long sort = 0;
        for (Record& r : records) {
            r.sort = sort++;
            putRecord(s, "taggroup", r);
        }
        markTagGroupChange(s, c.userId);
        return Reply::ok();
    });

    server.addRoute("tag/reordertag", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of ids");
        std::vector<Json> tags;
        // Follows the same two steps as the group order: look up every tag, then number them from
        // 0 in the order sent.
        for (const Json& id : *v) {
            auto t = findTag(s, c.userId, jsonText(id));
            if (!t) return Reply::error(30404, "Not found");
            tags.push_back(*t);
        }
        long long sort = 0;
        for (Json& t : tags) {
            t["sort"] = sort++;
            putTag(s, c.userId, t);
        }
        return Reply::ok();
    });

    server.addRoute("currency/listv2", false, [](Call&, Store& s) {
        std::lock_guard lock(s.mutex());
        routes_category_tagcur::ensureCurrencySchema(s);
        std::map<std::string, Json> changes;
        for (const Json& row : s.query("SELECT code, price, dropped FROM currency_changes"))
            changes[row["code"].get<std::string>()] = row;
        Json list = Json::array();
        // The seed list decides which currencies exist and in what order; stored changes can only
        // drop an entry or replace its baseprice. A change for a code that matches no seed symbol
        // has no effect on the answer.
        for (Json c : seedCurrencies()) {
            const auto it = changes.find(c["symbol"].get<std::string>());
            if (it != changes.end()) {
                if (it->second["dropped"].get<long long>() != 0) continue;
                if (it->second["price"].is_number()) c["baseprice"] = it->second["price"];
            }
            list.push_back(std::move(c));
        }
        return Reply::ok(Json{{"list", list}});
    });
}

} // namespace standin
