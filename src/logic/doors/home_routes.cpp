/*
 * Holds the factories and openers that other areas register under string keys or row codes, and
 * builds or opens screens from them on demand. Registrations land in one process-wide table, and a
 * lookup that finds nothing gives nullptr, false or no action, so callers can leave the control
 * out. Opening a page takes two steps: buildPage makes the widget, then the separately stored
 * pusher puts it over the context. The key lists at the end name what the program expects, and
 * forEachSlot holds them against the table.
 */
#include "logic/doors/home_routes.h"

#include "logic/billlist/main_bill_list_logic.h"

#include <QtCore/QHash>

namespace home_routes {

namespace home_routes_impl {

// Registering a key or code again replaces the earlier entry, because QHash::insert overwrites.
struct Table {
    QHash<QString, PageFactory> pages;
    QHash<QString, SlotFactory> slotFactories;
    QHash<int, SlotFactory> cards;
    QHash<QString, Opener> openers;
    BillEntryOpener billEntry;
    StatisticsOpener statistics;
    CalendarOpener calendar;
};

// A function-local static is built on first use, so registering works however early it happens.
Table& table() {
    static Table t;
    return t;
}

// Kept out of Table because resetForTest assigns a fresh Table.
PagePusher& pusher() {
    static PagePusher p;
    return p;
}

} // namespace home_routes_impl

using home_routes_impl::pusher;
using home_routes_impl::table;

void registerPage(const QString& key, PageFactory factory) { table().pages.insert(key, std::move(factory)); }
// QHash::value gives an empty std::function for a missing key, so an unregistered key and one
// registered with an empty factory both read as false.
bool hasPage(const QString& key) { return bool(table().pages.value(key)); }

QWidget* buildPage(const QString& key, const PageArgs& args) {
    // The factory is copied out, so it may register pages itself while running without destroying
    // the function being called.
    const PageFactory f = table().pages.value(key);
    return f ? f(args) : nullptr;
}

bool openPage(QWidget* context, const QString& key, const PageArgs& args) {
    // Checked before building, so that no page is created that nobody would take over.
    if (!pusher()) return false;
    QWidget* page = buildPage(key, args);
    if (!page) return false;
    pusher()(context, page);
    return true;
}

void setPagePusher(PagePusher p) { pusher() = std::move(p); }

void registerSlot(const QString& slot, SlotFactory factory) { table().slotFactories.insert(slot, std::move(factory)); }

QWidget* buildSlot(const QString& slot) {
    const SlotFactory f = table().slotFactories.value(slot);
    return f ? f() : nullptr;
}

void setBillEntryOpener(BillEntryOpener opener) { table().billEntry = std::move(opener); }
// May be true while openBillEntryHere returns false: the root view's door counts here, but only
// the caller can go through it.
bool hasBillEntry() { return bool(table().billEntry) || RootHooks::hasOpenBillEntry(); }

bool openBillEntryHere(QWidget* context, const BillEntryOptions& options) {
    if (!table().billEntry) return false;
    table().billEntry(context, options);
    return true;
}

void setStatisticsOpener(StatisticsOpener opener) { table().statistics = std::move(opener); }
bool hasStatistics() { return bool(table().statistics) || RootHooks::hasOpenBillStat(); }

bool openStatisticsHere(QWidget* context, const std::optional<DateFilter>& period) {
    if (!table().statistics) return false;
    table().statistics(context, period);
    return true;
}

void setCalendarOpener(CalendarOpener opener) { table().calendar = std::move(opener); }
bool hasCalendar() { return bool(table().calendar); }

void openCalendar(QWidget* context, int year, int month) {
    if (table().calendar) table().calendar(context, year, month);
}

void registerCard(int code, SlotFactory factory) { table().cards.insert(code, std::move(factory)); }

QWidget* buildCard(int code) {
    const SlotFactory f = table().cards.value(code);
    return f ? f() : nullptr;
}

void registerOpener(const QString& key, Opener opener) { table().openers.insert(key, std::move(opener)); }
bool hasOpener(const QString& key) { return bool(table().openers.value(key)); }

bool open(QWidget* context, const QString& key) {
    const Opener f = table().openers.value(key);
    if (!f) return false;
    f(context);
    return true;
}

const Keys& keys() {
    using namespace main_bill_list_logic;
    // "export" and "import" stand under both pages and openers; these are separate hashes, so each
    // needs its own registration.
    static const Keys k{
        // The menu's pages (left_side_logic), the statistics and the settings' export and import.
        .pages = {"assets", "budgets", "baoxiao", "search", "cards", "install_repeat", "saving_plan", "feedback",
                  "settings", "stats", "export", "import"},
        .slotKeys = {"pc_dashboard", "pc_bill_list", "mobile_bill_list"},
        .cards = {kBudget, kWeekly},
        .openers = {"book_list", "login", "profile", "asset_add", "hidden_assets", "asset_groups", "installment_add",
                    "auto_record", "export", "import", "import_history"},
    };
    return k;
}

// Walks the expected keys, not the table, so a registration under a key missing from keys() is not
// reported. Names carry their kind, as in "slot:pc_dashboard".
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn) {
    const Keys& k = keys();
    for (const QString& key : k.pages)
        fn(QStringLiteral("page:") + key, hasPage(key));
    for (const QString& key : k.slotKeys)
        fn(QStringLiteral("slot:") + key, bool(table().slotFactories.value(key)));
    for (int code : k.cards)
        fn(QStringLiteral("card:%1").arg(code), bool(table().cards.value(code)));
    for (const QString& key : k.openers)
        fn(QStringLiteral("opener:") + key, hasOpener(key));
    fn(QStringLiteral("billEntry"), bool(table().billEntry));
    fn(QStringLiteral("statistics"), bool(table().statistics));
    fn(QStringLiteral("calendar"), bool(table().calendar));
    fn(QStringLiteral("pagePusher"), bool(pusher()));
}

void resetForTest() { table() = {}; }

} // namespace home_routes
