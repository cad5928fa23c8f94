/*
 * Keeps one process-wide table of factories and openers, so that callers build or open pages,
 * slots, cards and screens by key without including their classes. Registration stores an entry, a
 * later one under the same key replacing it, and each build, open or has call looks it up afresh,
 * so the entry must be there before it is asked for. A missing entry gives null, false or no
 * action, except that bill entry and statistics fall back to RootHooks.
 */
#include "ui/home_page/home_routes.h"

#include "core/global/root_hooks.h"
#include "ui/base/base.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

namespace home_routes {

namespace home_routes_impl {

struct Table {
    QHash<QString, PageFactory> pages;
    QHash<QString, SlotFactory> slotFactories;
    QHash<int, SlotFactory> cards;
    QHash<QString, Opener> openers;
    BillEntryOpener billEntry;
    StatisticsOpener statistics;
    CalendarOpener calendar;
};

Table& table() {
    // Built on first use, so a registration made during static initialisation still finds a
    // constructed table.
    static Table t;
    return t;
}

} // namespace home_routes_impl

using home_routes_impl::table;

void registerPage(const QString& key, PageFactory factory) { table().pages.insert(key, std::move(factory)); }
// An unknown key gives a default-made, empty factory, so an empty factory that was registered also
// counts as absent.
bool hasPage(const QString& key) { return bool(table().pages.value(key)); }

QWidget* buildPage(const QString& key, const PageArgs& args) {
    // The factory is copied out first, so a factory that registers further pages cannot disturb
    // its own call by changing the hash.
    const PageFactory f = table().pages.value(key);
    return f ? f(args) : nullptr;
}

bool openPage(QWidget* context, const QString& key, const PageArgs& args) {
    QWidget* page = buildPage(key, args);
    if (!page) return false;
    gotoPage(context, page);
    return true;
}

void registerSlot(const QString& slot, SlotFactory factory) { table().slotFactories.insert(slot, std::move(factory)); }

QWidget* buildSlot(const QString& slot) {
    const SlotFactory f = table().slotFactories.value(slot);
    return f ? f() : nullptr;
}

void setBillEntryOpener(BillEntryOpener opener) { table().billEntry = std::move(opener); }
bool hasBillEntry() { return bool(table().billEntry) || RootHooks::hasOpenBillEntry(); }

void openBillEntry(QWidget* context, const BillEntryOptions& options) {
    // The fallback passes on only the initial type; anything else in the options reaches a
    // registered opener alone.
    if (table().billEntry)
        table().billEntry(context, options);
    else
        RootHooks::openBillEntry(context, options.initType);
}

void setStatisticsOpener(StatisticsOpener opener) { table().statistics = std::move(opener); }
bool hasStatistics() { return bool(table().statistics) || RootHooks::hasOpenBillStat(); }

void openStatistics(QWidget* context, const std::optional<DateFilter>& period) {
    // The period reaches only a registered opener; the fallback opens statistics without one.
    if (table().statistics)
        table().statistics(context, period);
    else
        RootHooks::openBillStat(context);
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

// Empties the registrations; the RootHooks fallbacks are kept elsewhere and stay as they are.
void resetForTest() { table() = {}; }

} // namespace home_routes
