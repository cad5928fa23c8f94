/*
 * Keeps the home page's bill list in step with the database, patching the shown list for a single
 * changed bill and reading the whole period again when a patch cannot be exact. Bill events arrive
 * through followBills; addBill, editBill and deleteBill each try the patch, and a false from them
 * leads to loadData. The shown list is shared and const, so a change builds a new list and sets it
 * on the home data provider. The weekly entry and the budget cards follow after the list, since
 * the budgets count from it.
 */
#include "logic/state/home_data_loader_logic.h"

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <qcoro/qcorotask.h>

namespace home_data_loader {

namespace home_data_loader_impl {

// Bills whose save or removal changes other bills (their sources, their pack): the list is read
// again.
bool changesOthers(const Bill& bill) {
    return bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord || bill.type == Bill::BaoxiaoPack;
}

// The categories, tags and bills of the shown list, gathered on first need; what it lacks comes
// from the category and tag tables, each looked up once.
class HeldLookups {
public:
    // Keeps a reference to the list and raw pointers to its bills, so the caller must hold the
    // list for as long as this object lives.
    explicit HeldLookups(const HomePageDataList& shown) : _shown(shown) {}

    // Copies in the list win over the table. A failed lookup is stored as null as well, so a
    // missing id is not queried again.
    std::shared_ptr<const Category> category(qint64 id) {
        gather();
        if (const auto it = _categories.constFind(id); it != _categories.constEnd()) return it.value();
        std::shared_ptr<const Category> c;
        if (std::optional<Category> stored = CategoryDao().findById(id))
            c = std::make_shared<const Category>(std::move(*stored));
        _categories.insert(id, c);
        return c;
    }
    std::optional<Tag> tag(const QString& id) {
        gather();
        auto it = _tags.constFind(id);
        if (it == _tags.constEnd()) it = _tags.insert(id, TagDao().findById(id));
        return it.value();
    }
    // Has no table to fall back on: null means the list does not show the bill, and linked() then
    // gives up.
    const Bill* bill(qint64 id) {
        gather();
        return _bills.value(id, nullptr);
    }

private:
    // Runs once, and only when something is asked for, so a bill that already carries everything
    // costs no walk through the list. The stored addresses rely on forEachBill passing the list's
    // own bills, not temporaries.
    void gather() {
        if (_gathered || !_shown.billList) return;
        _gathered = true;
        _shown.billList->forEachBill([this](const Bill& b) {
            _bills.insert(b.id, &b);
            if (b.category && b.category->id) _categories.insert(*b.category->id, b.category);
            if (const auto& p = b.parentCategory(); p && p->id) _categories.insert(*p->id, p);
            if (b.tagList())
                for (const Tag& t : *b.tagList())
                    _tags.insert(t.id, t);
        });
    }

    const HomePageDataList& _shown;
    bool _gathered = false;
    QHash<qint64, std::shared_ptr<const Category>> _categories;
    QHash<QString, std::optional<Tag>> _tags;
    QHash<qint64, const Bill*> _bills;
};

// The linked bills of these ids from the bill itself, its listed copy or the list; none when one
// is not at hand.
std::optional<std::optional<QList<Bill>>> linked(const QList<qint64>& ids, const std::optional<QList<Bill>>& own,
                                                 const std::optional<QList<Bill>>& listed, HeldLookups& held) {
    // The two optionals mean different things: an empty outer one says a bill is missing, an empty
    // inner one says there are no links. For ids 7 and 9, finding only 7 gives the empty outer
    // one, never a partial list.
    if (ids.isEmpty()) return std::optional<QList<Bill>>();
    QList<Bill> out;
    for (qint64 id : ids) {
        const Bill* found = nullptr;
        // The bill's own copies are searched before the listed ones, so those that came with the
        // notice win.
        for (const auto* from : {&own, &listed}) {
            if (!*from) continue;
            for (const Bill& b : **from)
                if (!found && b.id == id) found = &b;
        }
        if (!found) found = held.bill(id);
        if (!found) return std::nullopt;
        out << *found;
    }
    return std::optional<QList<Bill>>(std::move(out));
}

// Gives a bill of a notice what a read of it adds: its category and parent category, its tags
// and its linked refund and reimbursement bills. False when a linked bill is not at hand.
bool complete(Bill& bill, const Bill* listed, HeldLookups& held) {
    // A category that does not match cateid is left over from before an edit and is replaced, from
    // the listed copy if that fits, else by lookup.
    if (bill.cateid && !(bill.category && bill.category->id == bill.cateid)) {
        if (listed && listed->category && listed->category->id == bill.cateid)
            bill.category = listed->category;
        else
            bill.category = held.category(*bill.cateid);
    }
    // -1 stands for no parent. A bill moved from a subcategory to a top-level category must lose
    // its old parent, which the else branch clears.
    const qint64 parentId = bill.category ? bill.category->parentId.value_or(-1) : -1;
    if (parentId >= 0) {
        if (!(bill.parentCategory() && bill.parentCategory()->id == parentId))
            bill.editSide().parentCategory = held.category(parentId);
    } else if (bill.parentCategory()) {
        bill.editSide().parentCategory = nullptr;
    }

    const QStringList tagIds = bill.extra && bill.extra->tagIDs ? *bill.extra->tagIDs : QStringList();
    QList<Tag> tags;
    // Tags follow the order of the ids. An id found nowhere is dropped, whereas a missing linked
    // bill makes the whole call fail.
    for (const QString& id : tagIds) {
        std::optional<Tag> tag;
        if (bill.tagList())
            for (const Tag& t : *bill.tagList())
                if (!tag && t.id == id) tag = t;
        if (!tag) tag = held.tag(id);
        if (tag) tags << *tag;
    }
    if (!tags.isEmpty())
        bill.editSide().tagList = std::move(tags);
    else if (bill.tagList())
        bill.editSide().tagList.reset();

    QList<qint64> bxIds;
    if (bill.extra && bill.extra->bxs)
        for (const auto& [id, amount] : *bill.extra->bxs)
            bxIds << id;
    const QList<qint64> refundIds = bill.extra ? bill.extra->getRefundBillIds() : QList<qint64>();
    const std::optional<QList<Bill>> none;
    auto baoxiao = linked(bxIds, bill.baoxiaoBills(), listed ? listed->baoxiaoBills() : none, held);
    auto refunds = linked(refundIds, bill.refundBills(), listed ? listed->refundBills() : none, held);
    // By now the category and tags may already have been changed, so callers pass a copy and throw
    // it away on false.
    if (!baoxiao || !refunds) return false;
    // An existing side is written even when both lists are empty; otherwise links removed by an
    // edit would stay on the bill.
    if (*baoxiao || *refunds || bill.hasSide()) {
        Bill::Side& side = bill.editSide();
        side.baoxiaoBills = std::move(*baoxiao);
        side.refundBills = std::move(*refunds);
    }
    return true;
}

// The shown data when it holds the stored bills of the home period; null otherwise.
std::shared_ptr<const HomePageDataList> shownOfPeriod() {
    // The list can still belong to the previous period after the home period has changed. Patching
    // it would be pointless, so null sends the caller to a full read.
    std::shared_ptr<const HomePageDataList> shown = home_providers::homeDataProvider().get()->value();
    if (!shown || !shown->loaded || !shown->billList ||
        !(shown->dateFilter == home_providers::homeTimeProvider().value()))
        return nullptr;
    return shown;
}

void show(std::shared_ptr<const HomePageDataList> list) {
    home_providers::homeDataProvider().get()->set(std::move(list));
}

// Takes the home period as it is now, not the one of the list that could not be patched.
void reloadUnless(bool applied) {
    if (!applied) loadData(home_providers::homeTimeProvider().value());
}

// The budget cards reload, counting from the list the home holds now.
void refreshBudgets() { refreshHomeBudgetFromList(home_providers::homeDataProvider().get()->value()); }

} // namespace home_data_loader_impl

using namespace home_data_loader_impl;

// Reads the current book only and leaves the provider untouched; loadData does the showing. The
// bounds depend on the book's config, so the same filter can cover different times in two books.
std::shared_ptr<HomePageDataList> read(const DateFilter& filter) {
    const QString userId = AccountManager::instance().getLoginUserId();
    const Book& book = BookManager::instance().currentBook();
    const BookConfig* config = book.config ? &*book.config : nullptr;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    auto list = std::make_shared<HomePageDataList>(filter);
    BillDao::TimeOptions options;
    options.loadParentCategory = true;
    const QList<Bill> bills = BillDao().listByTime(userId, {book.bookid}, range.value(0), range.value(1), options);
    list->refresh(bills, filter);
    // Without this flag shownOfPeriod rejects the list, and each later bill event would read the
    // period again.
    list->loaded = true;
    return list;
}

// When reading throws, the previous list stays on screen and the failure is only logged.
void loadData(const DateFilter& filter) {
    try {
        show(read(filter));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "home: reading the bills failed:" << e.what();
    }
}

// True means the list is right as it stands, also when the bill does not belong in it; false asks
// for a full read. A bill dated in March while April is shown gives true and changes nothing.
bool addBill(const Bill& bill) {
    const std::shared_ptr<const HomePageDataList> shown = shownOfPeriod();
    if (!shown || changesOthers(bill)) return false;
    const Book& book = BookManager::instance().currentBook();
    if (bill.bookId != book.bookid) return true; // another book's bill: the list does not change
    if (!main_bill_list_logic::inPeriod(bill.time, shown->dateFilter, book.config ? &*book.config : nullptr))
        return true;
    // Adding a bill that is already listed would show it twice, so the period is read again.
    if (shown->contains(bill.id)) return false;
    Bill full = bill;
    HeldLookups held(*shown);
    if (!complete(full, nullptr, held)) return false;
    show(HomePageDataList::withBill(*shown, full));
    return true;
}

bool editBill(const Bill& bill) {
    const std::shared_ptr<const HomePageDataList> shown = shownOfPeriod();
    if (!shown || changesOthers(bill)) return false;
    // A bill the list does not show stays out; a listed one takes its new values in place, even
    // when they move it out of the period.
    const std::optional<Bill> listed = shown->find(bill.id);
    if (!listed) return true;
    // The listed version is tested as well as the new one: a refund edited into another type still
    // affects the bill it was linked to.
    if (changesOthers(*listed)) return false;
    Bill full = bill;
    HeldLookups held(*shown);
    if (!complete(full, &*listed, held)) return false;
    show(HomePageDataList::withChange(*shown, bill.id, full));
    return true;
}

bool deleteBill(const Bill& bill) {
    // A negative id is treated as nothing to remove, and the followBills handler leaves on it even
    // earlier.
    if (bill.id < 0) return true;
    const std::shared_ptr<const HomePageDataList> shown = shownOfPeriod();
    if (!shown || changesOthers(bill)) return false;
    const std::optional<Bill> listed = shown->find(bill.id);
    if (!listed) return true;
    if (changesOthers(*listed)) return false;
    // An empty replacement takes the bill out of the list.
    show(HomePageDataList::withChange(*shown, bill.id, std::nullopt));
    return true;
}

void markSynced(const QList<qint64>& ids) {
    // Uses whatever list is held, without the period test of the other changes, since marks do not
    // depend on the period. A null from withSynced leaves the provider alone.
    const std::shared_ptr<const HomePageDataList> shown = home_providers::homeDataProvider().get()->value();
    if (!shown) return;
    if (std::shared_ptr<const HomePageDataList> marked = HomePageDataList::withSynced(*shown, ids))
        show(std::move(marked));
}

// Returns the name and token of each subscription for the caller to keep. In the handlers the
// order matters: the list is patched or read first, without waiting on anything, so that
// refreshBudgets counts from the new one.
QList<std::pair<QString, EventBus::Token>> followBills() {
    QList<std::pair<QString, EventBus::Token>> tokens;
    auto keep = [&tokens](const auto& key, auto fn) {
        tokens.append({QString::fromLatin1(key.name), listen(key, std::move(fn))});
    };
    keep(events::billAdd, [](const Bill& b) {
        reloadUnless(addBill(b));
        // The weekly entry is told of the bill whether the list was patched or read again.
        if (weekly_entry::onBillAdd(b)) weekly_entry::showHeld();
        refreshBudgets();
    });
    // A batch operation names no bill: the period is read again.
    keep(events::billEdit, [](const std::optional<Bill>& b) {
        reloadUnless(b && editBill(*b));
        if (b && weekly_entry::onBillEdit(*b)) weekly_entry::showHeld();
        refreshBudgets();
    });
    keep(events::billDelete, [](const std::optional<Bill>& b) {
        // Leaves before the reload; an empty notice, in contrast, goes on and reads the period
        // again.
        if (b && b->id < 0) return;
        reloadUnless(b && deleteBill(*b));
        if (b && weekly_entry::onBillDelete(*b)) weekly_entry::showHeld();
        refreshBudgets();
    });
    // A push that only marked bills synced clears their marks; nothing is read again.
    keep(events::billSyncMarked, [](const QList<qint64>& ids) { markSynced(ids); });
    return tokens;
}

QCoro::Task<void> syncWhenDue(bool forceSync) {
    DataSyncerV2& syncer = dataSyncerV2();
    // A forced sync skips the time check altogether.
    if (forceSync || syncer.needAutoRefreshByTime()) co_await syncer.startSync();
}

// The stored bills are shown before the first wait, so the home does not stay empty during a slow
// sync. Nothing is read again here once the sync ends.
QCoro::Task<void> autoRefresh(bool forceSync) {
    loadData(home_providers::homeTimeProvider().value());
    co_await syncWhenDue(forceSync);
}

} // namespace home_data_loader
