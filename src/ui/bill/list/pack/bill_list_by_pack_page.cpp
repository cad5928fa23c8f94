/*
 * Shows the bills of one import pack in a refresh list, under a summary card and an empty chip
 * slot. onStart() fills the key and watches its provider; what the provider reports ends in
 * showValue(), which carries it to the title, the model and the load view. Flipping the sort
 * changes the key and so the provider, while a bill edit or delete loads the current key again. No
 * provider is set before onStart(), and value() and refreshList() both allow for that.
 */
#include "ui/bill/list/pack/bill_list_by_pack_page.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/state/async_view.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace bill_list_by_pack_page_impl {
// The indexes buildHeader() is called with; kHeaderCount tells the list how many headers to ask
// for, so it must grow with a new entry.
enum Header { kSummary = 0, kTypeChips = 1, kHeaderCount = 2 };
} // namespace bill_list_by_pack_page_impl

BillTypesFilterChipList::BillTypesFilterChipList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billTypesFilterChipList"));
    setFixedSize(0, 0);
}

BillListByImportPack::BillListByImportPack(qint64 packId, QWidget* parent)
    : BasePage(parent), _packId(packId), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("billListByImportPack"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.title = S::of().import_pack_detail(), .withDivider = true, .tapScrollToTop = true});
    _bar->setObjectName(QStringLiteral("importPackBar"));
    col->addWidget(_bar);

    _delegate = new BillItemDelegate(this);
    RefreshListView::Options o;
    o.model = _model.get();
    o.delegate = _delegate;
    o.headerCount = bill_list_by_pack_page_impl::kHeaderCount;
    o.headerBuilder = [this](const QWidget*, int index) { return buildHeader(index); };
    o.onItemClick = [this](int row) { _delegate->onItemClick(this, *_model, row); };
    _list = new RefreshListView(std::move(o));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    // The retry callback may be called after the page is gone; the guarded pointer then makes it
    // do nothing.
    QPointer<BillListByImportPack> self(this);
    _load = new AsyncView(_list, {.emptyHint = S::of().common_no_bills(), .emptyImage = true, .onRetry = [self] {
                                      if (self) self->refreshList();
                                  }});
    col->addWidget(_load, 1);
}

BillListByImportPack::~BillListByImportPack() = default;

void BillListByImportPack::install() {
    GotoHandler::instance().registerTarget(QStringLiteral("import_pack"), [](QObject* context, const QUrlQuery& q) {
        bool ok = false;
        const qint64 id = q.queryItemValue(QStringLiteral("id")).toLongLong(&ok);
        // A missing id or one that is not a number fails the conversion, and no page is opened.
        if (!ok) return false;
        const QWidget* w = qobject_cast<const QWidget*>(context);
        // A link may come from an object that is no widget; the active window then serves as the
        // starting point.
        if (!w) w = QApplication::activeWindow();
        if (!w) return false;
        gotoPage(w, new BillListByImportPack(id));
        return true;
    });
}

const AsyncValue<bill_list_by_pack::PackList>& BillListByImportPack::value() const {
    // Stands in until a provider is watched; static, because a reference to it is returned.
    static const AsyncValue<bill_list_by_pack::PackList> none;
    return _provider ? _provider->value() : none;
}

std::optional<BaseState::Handlers> BillListByImportPack::initEventBus() {
    QPointer<BillListByImportPack> self(this);
    // The event's bill is not compared with the pack, so an edit of an unrelated bill reloads the
    // list too.
    const auto reload = [self](const std::optional<Bill>&) {
        if (self) self->refreshList();
    };
    return Handlers().on(events::billEdit, reload).on(events::billDelete, reload);
}

void BillListByImportPack::onStart() {
    _key.packId = _packId;
    watchKey();
}

void BillListByImportPack::toggleSort() {
    // The new key's list loads as it is first watched.
    _key.sortByTimeDesc = !_key.sortByTimeDesc;
    watchKey();
}

void BillListByImportPack::watchKey() {
    // Each key gets its own watch object. Deleting the old one first ends the watch on the
    // previous key, so that its late results do not reach showValue() for the new one.
    delete _watch;
    _watch = new QObject(this);
    _provider = bill_list_by_pack::loadProvider().watch(_watch, _key, [this] { showValue(); });
    // Shows the state the provider has right now instead of waiting for its next change.
    showValue();
}

void BillListByImportPack::refreshList() {
    if (_provider) bill_list_by_pack::refresh(_key);
}

void BillListByImportPack::showValue() {
    const AsyncValue<bill_list_by_pack::PackList>& v = value();
    _bar->setTitle(bill_list_by_pack::titleOf(v));
    if (v.isLoading()) {
        // A reload keeps the rows shown until the new list comes.
        if (_model->rowCount() == 0) _load->showLoading();
        return;
    }
    if (v.hasError()) {
        // Clearing the rows here also means that a retry finds an empty model and shows the
        // loading face again.
        _model->refresh({});
        _load->showError(v.error);
        return;
    }
    // Past the two returns above, the value is read as data; the shared list inside may still be
    // null, which empties the model.
    const bill_list_by_pack::PackList& list = *v.data;
    if (list)
        _model->share(list);
    else
        _model->refresh({});
    // The headers follow the new list.
    _list->setOptions(_list->options());
    if (_model->rowCount() == 0)
        _load->showEmpty();
    else
        _load->showContent();
}

QWidget* BillListByImportPack::buildHeader(int index) {
    if (index == bill_list_by_pack_page_impl::kTypeChips) return new BillTypesFilterChipList;
    // Until a list has loaded, the card is given a null bill list and shows no pack data.
    const AsyncValue<bill_list_by_pack::PackList>& v = value();
    const bool desc = _key.sortByTimeDesc;
    QPointer<BillListByImportPack> self(this);
    auto* card = new BillListStatSummaryWidget(
        {.title = S::of().import_summary(),
         .billList = v.hasData() ? v.data->get() : nullptr,
         .showCounts = true,
         .onSortTap =
             [self] {
                 if (self) self->toggleSort();
             },
         .sortIcon = desc ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
         .withTopMargin = true});
    card->setObjectName(QStringLiteral("importPackSummary"));
    // A new card is made on each call, so this follows the latest one; the QPointer turns null
    // when that card is deleted.
    _summary = card;
    return card;
}
