/*
 * Applies one set of chosen values to many bills at once, on the server and in the local database.
 * The presenter checks the choices, has the view ask for a confirmation code, then runs save,
 * which pushes waiting bills, sends the request, writes the local copies and starts a sync, in
 * that order. A choice that is not set means that the field is left alone, both in the request and
 * in the local write. The outcome decides whether the page closes or stays open with the selection
 * kept.
 */
#include "ui/parts/bill/batch/bill_batch_modify_logic.h"

#include "bean/bean_env.h"
#include "bean/user_log.h"
#include "core/bills/bill_batch_operations.h"
#include "core/bills/ledger.h"
#include "core/network/api/bill_batch_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>
#include <qcoro/qcorotask.h>

namespace bill_batch_modify_logic_impl {

// Writes the chosen values into the stored copy of every selected bill, all in one write, and
// sends the events after it. None when the write went through, else the reason (empty when not
// known); a failed write changes no bill and tells only the accounts to reload.
std::optional<QString> updateLocalCache(const QList<Bill>& bills, const bill_batch_modify_logic::Choices& c) {
    try {
        BillDao dao;
        ledger::Write write;
        for (const Bill& selected : bills) {
            // Packs are left out of the local write only; their ids are not filtered out of the
            // request here.
            if (selected.type == Bill::BaoxiaoPack) continue;
            // The stored copy: a push before the batch may have changed its status since it was listed.
            std::optional<Bill> stored = dao.findById(selected.id);
            if (!stored) continue; // not kept here: the next pull brings it
            bill_batch_modify_logic::applyTo(*stored, c);
            write.put(*stored, ledger::Notice::None);
        }
        write.afterCommit([] { send(events::assetRefreshForce); })
            .refreshLists()
            .batchEdited()
            .push(false) // a sync follows
            .commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "batch modify: the bills could not be written:" << e.what();
        send(events::assetRefreshForce);
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace bill_batch_modify_logic_impl

namespace bill_batch_modify_logic {

// Types 0, 5, 20 and 21 count as one kind and type 1 as the other; the rest are ignored. Types 0
// and 20 together give false, 0 and 1 give true, and an empty list gives false.
bool containsMultipleTypeCategory(const QList<Bill>& bills) {
    QSet<int> kinds;
    for (const Bill& b : bills) {
        if (b.type == 0 || b.type == 5 || b.type == 20 || b.type == 21)
            kinds.insert(0);
        else if (b.type == 1)
            kinds.insert(1);
        if (kinds.size() == 2) return true;
    }
    return false;
}

// One income bill is enough for 1; an empty list gives 0.
int categoryTypeOf(const QList<Bill>& bills) {
    for (const Bill& b : bills)
        if (b.type == Bill::Income) return 1;
    return 0;
}

bool anyNeedsCategory(const QList<Bill>& bills) {
    for (const Bill& b : bills)
        if (b.needCategory()) return true;
    return false;
}

void chooseBook(Choices& c, const Book& book) {
    // Choosing the same book again keeps the category. Another book drops it, since a category can
    // belong to a book, so the category has to be chosen after the book.
    if (c.book && c.book->bookid == book.bookid) return;
    c.book = book;
    c.category.reset();
}

// Empty text withdraws the choice, so a batch leaves the old remarks in place rather than blanking
// them. Tags follow the same rule.
void setRemark(Choices& c, const QString& text) {
    if (text.isEmpty())
        c.remark.reset();
    else
        c.remark = text;
}

void setTags(Choices& c, const QList<Tag>& tags) {
    if (tags.isEmpty())
        c.tags.reset();
    else
        c.tags = tags;
}

QString flagText(int flag) {
    const bool notCount = flag & BillExtra::NotCount;
    const bool notBudget = flag & BillExtra::NotBudget;
    if (notCount && notBudget) return S::of().bill_flag_both();
    if (notCount) return S::of().bill_flag_not_count();
    if (notBudget) return S::of().bill_flag_not_budget();
    return S::of().bill_flag_none();
}

// Month, day, hour and minute are padded to two digits: 5 March 2024, 7:04 gives 2024-03-05 07:04.
QString formatDateTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(h.hour(), 2, 10, QLatin1Char('0'))
        .arg(h.minute(), 2, 10, QLatin1Char('0'));
}

nlohmann::ordered_json buildChanges(const Choices& c) {
    BillBatchAPI::Changes changes;
    // A category without an id cannot be named to the server, so it is left out of the request.
    if (c.category && c.category->id) changes.category = *c.category->id;
    if (c.book) changes.book = c.book->bookid;
    changes.remark = c.remark;
    if (c.time) changes.time = c.time->toSecsSinceEpoch();
    if (c.tags) {
        QStringList ids;
        for (const Tag& t : *c.tags)
            ids << t.id;
        changes.tags = ids;
    }
    changes.flag = c.flag;
    return BillBatchAPI::buildChanges(changes);
}

SaveCheck checkSave(const Choices& c, const QList<Bill>& bills) {
    if (!c.any()) return SaveCheck::NoChanges;
    // A new book without a category is refused as soon as one selected bill needs a category,
    // because applyTo would leave that bill with the category it had before.
    if (c.book && !c.category && anyNeedsCategory(bills)) return SaveCheck::CategoryRequired;
    return SaveCheck::Ask;
}

void applyTo(Bill& bill, const Choices& c) {
    if (c.category) {
        bill.cateid = c.category->id;
        bill.category = std::make_shared<const Category>(*c.category);
        // A chosen book wins over the category's own. Without a chosen book the bill moves to the
        // category's book, and it stays where it is when the category names none.
        if (c.book)
            bill.bookId = c.book->bookid;
        else if (c.category->bookId)
            bill.bookId = *c.category->bookId;
    } else if (c.book) {
        bill.bookId = c.book->bookid;
    }
    if (c.remark) bill.remark = c.remark;
    if (c.time) bill.time = c.time->toSecsSinceEpoch();
    if (c.tags) bill.setTagList(c.tags);
    if (c.flag) bill.setFlag(*c.flag); // a new extra part starts from the defaults
}

// The bills and choices are taken by value because the coroutine uses them again after it has been
// suspended.
QCoro::Task<Outcome> save(QList<Bill> bills, Choices c) {
    const bill_batch_operations::Outcome pushed = co_await bill_batch_operations::pushWaitingOf(bills);
    // Waiting bills must reach the server before the batch names them by id; if that push fails,
    // nothing has been modified yet.
    if (!pushed.done()) co_return Outcome{Outcome::Kind::Failed, pushed.error};
    const QList<qint64> ids = bill_batch_operations::idsOf(bills);
    const nlohmann::ordered_json values = buildChanges(c);
    const APIResult result = co_await BillBatchAPI().modify(BeanEnv::loginUserId(), ids, values);
    if (!result.isSuccess()) co_return Outcome{Outcome::Kind::Refused, {}};

    // The local copies change only after the server has accepted the request. A write error is
    // held back until the sync has been started and the log written, since the change already
    // stands on the server.
    const std::optional<QString> writeError = bill_batch_modify_logic_impl::updateLocalCache(bills, c);
    detach([]() -> QCoro::Task<void> { co_await dataSyncerV2().startSync(); }(), QStringLiteral("batch modify sync"));
    UserLogDao::write(UserLog::newBatchModifyBillLog(ids, values));
    if (writeError) co_return Outcome{Outcome::Kind::Failed, *writeError};
    co_return Outcome{};
}

} // namespace bill_batch_modify_logic

BillBatchModifyPresenter::BillBatchModifyPresenter(IBillBatchModifyView* view, int count, QList<Bill> bills,
                                                   std::shared_ptr<BillBatchNotifier> selection)
    : _view(view), _count(count), _bills(std::move(bills)),
      _multipleTypes(bill_batch_modify_logic::containsMultipleTypeCategory(_bills)),
      _selection(selection ? std::move(selection) : billBatchProvider()) {}

// Saves nothing by itself: the first two results return early, and executeSave starts only from
// the callback handed to askCode.
void BillBatchModifyPresenter::onSave() {
    using bill_batch_modify_logic::SaveCheck;
    switch (bill_batch_modify_logic::checkSave(_choices, _bills)) {
    case SaveCheck::NoChanges: functions::toast(S::of().batch_no_changes()); return;
    case SaveCheck::CategoryRequired: _view->showCategoryRequired(); return;
    case SaveCheck::Ask: break;
    }
    _view->askCode(S::of().batch_modify_confirm_title(), S::of().batch_modify_irreversible(),
                   [this] { detach(executeSave(), QStringLiteral("batch modify save")); });
}

QCoro::Task<bool> BillBatchModifyPresenter::executeSave() {
    using Kind = bill_batch_modify_logic::Outcome::Kind;
    bill_batch_operations::LoadingScope loading(_view);
    bill_batch_modify_logic::Outcome outcome;
    try {
        outcome = co_await bill_batch_modify_logic::save(_bills, _choices);
    } catch (const std::exception& e) {
        // Loading is closed before the toast here and on the normal path. The exception is then
        // passed on, so whoever awaits or detached the task still sees it.
        loading.close();
        functions::toast(S::of().batch_modify_failed() + QStringLiteral("：") + QString::fromUtf8(e.what()));
        throw;
    }
    loading.close();
    if (outcome.kind == Kind::Refused) co_return false; // the request layer showed the server's message
    if (outcome.kind == Kind::Failed) {
        functions::toast(outcome.error.isEmpty()
                             ? S::of().batch_modify_failed()
                             : S::of().batch_modify_failed() + QStringLiteral("：") + outcome.error);
        co_return false;
    }
    // Reached only on success: a refused or failed save leaves the page open with its selection
    // and choices, so the user can try again.
    _selection->exitSelectionMode();
    functions::toast(S::of().batch_modify_success());
    _view->closePage();
    co_return true;
}
