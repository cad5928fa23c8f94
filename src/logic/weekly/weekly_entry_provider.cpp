/*
 * Holds the state of the weekly card and decides when its data are read again. A change of the
 * home period or the book leads to rebuildParams, changed parameters lead to reload, and that
 * calls load only while a card is attached; otherwise the read waits for the next attachCard.
 * installWeeklyEntryProviders makes these connections, so it has to run before parameter changes
 * can cause reads. The bill handlers skip the database and edit the held data directly.
 */
#include "logic/weekly/weekly_entry_provider.h"

#include "bean/book.h"
#include "core/book_manager.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/state/home_state_provider.h"
#include "utils/clock.h"
#include "utils/events.h"

#include <exception>

void WeeklyEntryStatNotifier::refresh() {
    WeeklyEntryStatParams p = value();
    // The mode stays the same, so the raised counter is what makes the parameters differ.
    ++p.reload;
    set(p);
}

void WeeklyEntryStatNotifier::refreshType(int mode) {
    if (mode == value().mode) return;
    WeeklyEntryStatParams p = value();
    p.mode = mode;
    set(p);
}

WeeklyEntryStatNotifier& weeklyEntryParamProvider() {
    static auto* p = new WeeklyEntryStatNotifier();
    return *p;
}

AsyncProvider<std::shared_ptr<WeeklyEntryData>>& weeklyEntryDataProvider() {
    static auto* p = new AsyncProvider<std::shared_ptr<WeeklyEntryData>>();
    return *p;
}

namespace weekly_entry {

namespace weekly_entry_provider_impl {
// Set when a read starts and cleared when a reload finds no card attached, which tells the next
// card to read.
bool& loadedOnce() {
    static bool b = false;
    return b;
}
int& cards() {
    static int n = 0;
    return n;
}
// Reads the data while a card shows them; else the next card reads them.
void reload() {
    if (cards() > 0)
        load();
    else
        loadedOnce() = false;
}

// The card belongs to the present: if the home page shows a period that does not contain now, such
// as last month, the mode is hidden whatever the book has stored. Both ends of the period count as
// inside.
int modeOfHomePeriod() {
    const Book& book = BookManager::instance().currentBook();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(home_providers::homeTimeProvider().value(),
                                                                     book.config ? &*book.config : nullptr);
    const qint64 now = Clock::nowSeconds();
    if (range.size() < 2 || now < range[0] || now > range[1]) return weekly_mode::kHidden;
    return WeeklyEntryHelper::showWeeklyEntry(book.bookid);
}

// The data held now, when loaded.
WeeklyEntryData* held() {
    const auto& v = weeklyEntryDataProvider().value();
    // Data can be present and yet hold a null pointer, which is what loadData returns for the
    // hidden mode, so both levels are tested.
    return v.hasData() && v.data && *v.data ? v.data->get() : nullptr;
}
} // namespace weekly_entry_provider_impl

using namespace weekly_entry_provider_impl;

void rebuildParams() {
    const WeeklyEntryStatParams p{.mode = modeOfHomePeriod(), .reload = 0};
    if (p == weeklyEntryParamProvider().value())
        reload(); // the same params still read anew: the book may differ
    else
        weeklyEntryParamProvider().set(p);
}

void load() {
    loadedOnce() = true;
    AsyncProvider<std::shared_ptr<WeeklyEntryData>>& data = weeklyEntryDataProvider();
    // The run number from begin() goes back with the result or the error, tying it to this read.
    const int run = data.begin();
    try {
        data.setData(run, WeeklyEntryHelper::loadData(weeklyEntryParamProvider().value().mode,
                                                      BookManager::instance().getCurrentBookId()));
    } catch (const std::exception& e) {
        data.setError(run, QString::fromUtf8(e.what()));
    }
}

void attachCard() {
    // Counted before rebuildParams, because reload loads only when it finds a card.
    ++cards();
    if (!loadedOnce()) rebuildParams();
}

void detachCard() {
    if (cards() > 0) --cards();
}

// True means that the held data changed. The change is made in place, behind the provider's
// pointer.
bool onBillAdd(const Bill& bill) {
    WeeklyEntryData* d = held();
    return d && d->add(bill);
}

bool onBillEdit(const Bill& bill) {
    WeeklyEntryData* d = held();
    return d && d->update(bill);
}

bool onBillDelete(const Bill& bill) {
    WeeklyEntryData* d = held();
    return d && d->remove(bill);
}

void showHeld() {
    // The bill handlers leave the provider's pointer as it was, so the held value is passed
    // through update() with nothing to alter.
    weeklyEntryDataProvider().update([](AsyncValue<std::shared_ptr<WeeklyEntryData>>&) {});
}

void installWeeklyEntryProviders() {
    static bool installed = false;
    // A second call must not connect again, or each change would be handled twice.
    if (installed) return;
    installed = true;
    QObject::connect(&weeklyEntryParamProvider(), &StateNode::changed, [] { reload(); });
    QObject::connect(&home_providers::homeTimeProvider(), &StateNode::changed, [] { rebuildParams(); });
    // The mode is stored per book.
    listen(events::bookSwitch, [] { rebuildParams(); });
    setWeeklyEntryStatRefresh([] { weeklyEntryParamProvider().refresh(); });
}

} // namespace weekly_entry
