/*
 * Shows the unsynced bills in two steps: reload() reads the count and a short first page, and
 * loadRest() replaces it with the full list after the window's first frame. Page start and
 * successful syncs both go through reload(). Each run takes a new generation number, so a delayed
 * second read left over from an earlier run is dropped.
 */
#include "ui/settings/unsync_bill_list_page.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/first_frame.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/settings/unsync_bill_list_logic.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

UnSyncBillListPage::UnSyncBillListPage(QWidget* parent) : BasePage(parent), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("unSyncBillListPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.title = unsync_bills::titleOf(0), .withDivider = true, .tapScrollToTop = true});
    _bar->setObjectName(QStringLiteral("unSyncBar"));
    col->addWidget(_bar);
    _delegate = new BillItemDelegate(this);
    RefreshListView::Options o;
    o.model = _model.get();
    o.delegate = _delegate;
    o.emptyView = [this]() -> QWidget* {
        // Before the first read and after a failed one an empty model does not mean "no data", so
        // the hint is held back.
        if (!_loaded) return new QWidget;
        auto* empty = new EmptyListHintWidget({.hint = S::of().common_no_data(), .showImage = true});
        empty->setObjectName(QStringLiteral("unSyncEmpty"));
        return empty;
    };
    o.padding = QMargins(0, 0, 0, Responsive::isMobile(this) ? 12 : 64);
    o.onItemClick = [this](int row) { _delegate->onItemClick(this, *_model, row); };
    _list = new RefreshListView(std::move(o));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    col->addWidget(_list, 1);
    setFocusProxy(_list->listView());
}

// Defined here because the header only forward-declares BillListModel, and the unique_ptr needs
// the complete type to delete it.
UnSyncBillListPage::~UnSyncBillListPage() = default;

std::optional<BaseState::Handlers> UnSyncBillListPage::initEventBus() {
    return Handlers().on(events::billOnSyncSuccess, [this](const QList<int>&) { reload(); });
}

void UnSyncBillListPage::onStart() { reload(); }

void UnSyncBillListPage::reload() {
    const int generation = ++_generation;
    try {
        _count = unsync_bills::count();
        // The newest page first; the rest after the first frame, keeping the rows shown.
        _model->share(unsync_bills::load(unsync_bills::kFirstPage));
        _loaded = true;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "unsynced bills not read:" << e.what();
        _count = 0;
        _loaded = false;
        _model->refresh({});
    }
    _bar->setTitle(unsync_bills::titleOf(_count));
    // The emptyView callback depends on _loaded, so the options are applied again once the flag is
    // settled.
    _list->setOptions(_list->options());
    // With 150 bills the first page already holds them all; with 500 a second read is needed.
    if (!_loaded || _count <= unsync_bills::kFirstPage) return;
    // The page may be gone by the time the callback runs.
    QPointer<UnSyncBillListPage> self(this);
    first_frame::onFirstFrame(window(), [self, generation] {
        if (self && self->_generation == generation) self->loadRest();
    });
}

void UnSyncBillListPage::loadRest() {
    try {
        // When load() throws, the model has not been touched yet, so the first page stays on
        // screen.
        _model->shareUpdate(unsync_bills::load());
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "unsynced bills not read:" << e.what();
    }
}
