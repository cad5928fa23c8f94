/*
 * Shows the bills of one pack as a list, with their number in the title and a note below them. The
 * constructor builds the layout, then watches the provider under the pack's key; its callback
 * leads to rebuildRows, which makes all rows anew from the current value. Bill edit and delete
 * events ask for a reload rather than touching the rows. Other code opens the page through the
 * function that install puts into billDoors.
 */
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"

#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "ui/base/base.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_provider.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

BaoxiaoPackDetailPage::BaoxiaoPackDetailPage(Bill pack, QWidget* parent) : BasePage(parent), _pack(std::move(pack)) {
    setObjectName(QStringLiteral("baoxiaoPackDetailPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.title = S::of().ed_baoxiao_pack_detail(), .tapScrollToTop = true});
    col->addWidget(_bar);

    // The scroll area goes into the async view rather than straight into the page.
    auto* holder = new QWidget;
    auto* holderCol = new QVBoxLayout(holder);
    holderCol->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        holderCol, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::l));
    // The rows get a box of their own, so a rebuild can append to it without disturbing the note
    // and the stretch below.
    auto* rowHolder = new QWidget;
    _rowBox = new QVBoxLayout(rowHolder);
    _rowBox->setContentsMargins(0, 0, 0, 0);
    _rowBox->setSpacing(0);
    v->addWidget(rowHolder);
    _note = themedLabel([] { return S::of().baoxiao_pack_hint(); }, textformat::caption);
    _note->setObjectName(QStringLiteral("baoxiaoPackNote"));
    _note->setContentsMargins(metrics::space::xs, metrics::space::m, metrics::space::xs, 0);
    v->addWidget(_note);
    // Takes up the spare height, so a short list stays at the top.
    v->addStretch(1);

    _async = new AsyncView(holder, {});
    col->addWidget(_async, 1);
    // rebuildRows reads _records and uses _bar and _rowBox, so this comes after the layout is
    // built.
    _records = baoxiao_pack::loadProvider().watch(this, baoxiao_pack::keyOf(_pack), [this] { rebuildRows(); });
    _async->bind(*_records);
    // Fills the page from whatever the provider holds now, without waiting for a change.
    rebuildRows();
}

BaoxiaoPackDetailPage::~BaoxiaoPackDetailPage() = default;

BaoxiaoPackDetailPage* BaoxiaoPackDetailPage::open(const QWidget* context, const Bill& pack) {
    auto* page = new BaoxiaoPackDetailPage(pack);
    gotoPage(context, page);
    return page;
}

void BaoxiaoPackDetailPage::install() {
    // Replaces whatever function was set before, so it has to run before anyone uses this door.
    billDoors().packPage = [](const QWidget* context, const Bill& pack) { open(context, pack); };
}

std::optional<BaseState::Handlers> BaoxiaoPackDetailPage::initEventBus() {
    QPointer<BaoxiaoPackDetailPage> self(this);
    // The bill in the event is ignored: a change to any bill reloads, even if it is not in this
    // pack. The QPointer makes a call after the page is gone do nothing.
    auto reload = [self](const std::optional<Bill>&) {
        if (self) self->refreshList();
    };
    return Handlers().on(events::billEdit, reload).on(events::billDelete, reload);
}

// The rows are not touched here; they change when the watch callback runs rebuildRows.
void BaoxiaoPackDetailPage::refreshList() { _records->reload(); }

void BaoxiaoPackDetailPage::rebuildRows() {
    for (BillItemWidget* r : _rows)
        r->deleteLater();
    _rows.clear();
    // Without data the list is empty: no rows, and a title for 0 records.
    const QList<Bill> records = _records->value().data.value_or(QList<Bill>());
    _title = baoxiao_pack::title(int(records.size()));
    _bar->setTitle(_title);
    for (int i = 0; i < records.size(); ++i) {
        // Only the outer corners of the list are rounded. Of three records, the first is round at
        // the top, the last at the bottom, and the first two have dividers; a single record is
        // round at both ends without a divider.
        auto* row = new BillItemWidget(i, records[i],
                                       {.fullDate = true,
                                        .showDate = true,
                                        .withDivider = i + 1 < records.size(),
                                        .roundTop = i == 0,
                                        .roundBottom = i + 1 == records.size()});
        row->setObjectName(QStringLiteral("baoxiaoPackRow%1").arg(i));
        _rowBox->addWidget(row);
        _rows << row;
    }
}
