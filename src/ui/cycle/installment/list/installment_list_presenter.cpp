/*
 * Shows the signed-in user's installment plans from the local database and refreshes that database
 * from the server. A server answer is written to the database first and read back through
 * localList(), so the order and the attached categories and tags come about the same way on each
 * path. The sort choice is a column code with a direction: it is read from storage at
 * construction, turned into a column for the query and stored again after a change. The first
 * loadList() may stop at the stored plans, while later calls go on to the server.
 */
#include "ui/cycle/installment/list/installment_list_presenter.h"

#include "bean/api_results.h"
#include "core/network/api/installment_api.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "ui/cycle/stored_sort_logic.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace installment_sort {

namespace installment_sort_impl {

const QString kSortKey = QStringLiteral("installment_sort");

// The only columns the list is ever ordered by.
constexpr stored_sort::Column kColumns[] = {{0, "createtime"}, {1, "status"},    {2, "totalmoney"},
                                            {3, "money"},      {4, "starttime"}, {5, "(totalcount-count)"}};

} // namespace installment_sort_impl

using namespace installment_sort_impl;

// The codes are not menu positions: the second entry carries code 4. The code is what gets stored,
// so entries can be reordered here, but renumbering one changes the meaning of a stored choice.
QList<Entry> menuEntries() {
    const S& s = S::of();
    return {{0, s.installment_sort_time()},   {4, s.installment_sort_start()},
            {1, s.installment_sort_status()}, {2, s.installment_sort_total_money()},
            {3, s.installment_sort_money()},  {5, s.installment_sort_left_count()}};
}

QString columnOf(int code) { return stored_sort::columnOf(kColumns, code); }

SortFilter stored() { return stored_sort::stored(kSortKey, kColumns); }

void store(const SortFilter& sort) { stored_sort::store(kSortKey, sort); }

// With code 2 ascending, a tap on 2 gives 2 descending, and a tap on 4 gives 4 ascending.
SortFilter next(const SortFilter& current, int code) {
    if (current.column == code) return SortFilter(code, !current.ascending);
    return SortFilter(code, current.ascending);
}

} // namespace installment_sort

namespace installment_list_presenter_impl {

// Attaches the stored category and tags to each plan's template, each looked up once.
void attachParts(QList<Installment>& plans) {
    QHash<qint64, std::shared_ptr<const Category>> categories;
    QHash<QString, std::optional<Tag>> tags;
    const CategoryDao categoryDao;
    const TagDao tagDao;
    for (Installment& p : plans) {
        if (!p.data) continue;
        InstallmentData& d = *p.data;
        // A category already set on the data is kept, and an id of 0 or below counts as no
        // category.
        if (d.cateid && *d.cateid > 0 && !d.category) {
            auto it = categories.find(*d.cateid);
            if (it == categories.end() || !*it) {
                auto found = categoryDao.findById(*d.cateid);
                it = categories.insert(*d.cateid, found ? std::make_shared<const Category>(*found) : nullptr);
            }
            d.category = *it;
        }
        if (d.tags && !d.tags->isEmpty()) {
            QList<Tag> list;
            for (const QString& id : *d.tags) {
                auto it = tags.find(id);
                // A tag that is not found is cached as an empty optional, so its id is not queried
                // again and it is left out of the list.
                if (it == tags.end()) it = tags.insert(id, tagDao.findById(id));
                if (*it) list.append(**it);
            }
            d.tagList = list;
        }
    }
}

} // namespace installment_list_presenter_impl

InstallmentListPresenterImpl::InstallmentListPresenterImpl(InstallmentListView* view, QObject* parent)
    : QObject(parent), _view(view), _sort(installment_sort::stored()) {}

QList<Installment> InstallmentListPresenterImpl::localList() const {
    const QString uid = Session::userId();
    if (uid.isEmpty()) return {};
    QList<Installment> plans =
        InstallmentDao().listOfUser(uid, installment_sort::columnOf(_sort.column), _sort.ascending);
    installment_list_presenter_impl::attachParts(plans);
    return plans;
}

QCoro::Task<void> InstallmentListPresenterImpl::loadList() {
    if (!_loaded) {
        const QList<Installment> local = localList();
        _view->onGetList(local);
        _loaded = true;
        // An empty list asks the server even when the gate is closed.
        if (!local.isEmpty() && !gateOpen(gates::installments)) co_return;
    }
    co_await loadFromAPI();
}

QCoro::Task<void> InstallmentListPresenterImpl::loadFromAPI() {
    // The presenter may be destroyed and the user may change while the request runs, so both are
    // captured here and checked after the wait.
    QPointer<InstallmentListPresenterImpl> self(this);
    const QString uid = Session::userId();
    const SortFilter sort = _sort;
    const APIResult r = co_await InstallmentAPI().list(uid, sort);
    if (!self) co_return;
    if (r.isSuccess() && uid == Session::userId()) {
        if (auto list = r.dataAs<QList<Installment>>()) {
            try {
                InstallmentDao().replaceAllOfUser(uid, *list);
                // Stamped only after the plans were stored; if storing throws, the gate keeps its
                // former state.
                gateStamp(gates::installments);
            } catch (const std::exception& e) {
                qCWarning(lcUi) << "installments not stored:" << e.what();
            }
        }
        // Also reached when storing failed, in which case the view gets what the database holds.
        _view->onGetList(localList());
        co_return;
    }
    // No list, as opposed to an empty one, tells the view that the request failed or that its
    // answer belongs to another user.
    _view->onGetList(std::nullopt);
}

void InstallmentListPresenterImpl::refreshLocal() {
    // Makes the next loadList() start from the stored plans and consult the gate again.
    _loaded = false;
    _view->onGetList(localList());
}

void InstallmentListPresenterImpl::sort(int code, bool ascending) {
    _sort = SortFilter(code, ascending);
    _view->onGetList(localList());
    installment_sort::store(_sort);
}
