/*
 * Lists the bills that belong to one repeat task, read from the local database by the task's pack
 * id. The constructor only builds the bar and an empty PackBillsView; onStart does the first read,
 * and every handled bill event runs the same full read again.
 */
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"

#include "database/bill_dao.h"
#include "generated/s.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtWidgets/QVBoxLayout>

RepeatTaskDetailPage::RepeatTaskDetailPage(RepeatTask task, QWidget* parent)
    : BasePage(parent), _task(std::move(task)) {
    setObjectName(QStringLiteral("repeatTaskDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(
        new ZVAppBar({.title = S::of().repeattask_list_title(), .withDivider = true, .tapScrollToTop = true}));
    _view = new PackBillsView({.groupTitle =
                                   [](int n) {
                                       // S::of() is asked on each call, so the title is put
                                       // together in the language current when the head is built.
                                       const S& s = S::of();
                                       return s.repeattask_bill_record2() + QLatin1Char('(') + QString::number(n) +
                                              s.common_tiao() + QLatin1Char(')');
                                   },
                               .emptyView =
                                   [] {
                                       auto* empty = new EmptyListHintWidget(
                                           {.title = S::of().common_no_bills(), .showImage = true});
                                       empty->setObjectName(QStringLiteral("repeatTaskNoBills"));
                                       return empty;
                                   }});
    col->addWidget(_view, 1);
}

// The handlers ignore which bill changed: any edit, deletion, addition or sync reloads the list,
// even if the bill belongs to another task.
std::optional<BaseState::Handlers> RepeatTaskDetailPage::initEventBus() {
    return Handlers()
        .on(events::billEdit, [this](const std::optional<Bill>&) { refresh(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { refresh(); })
        .on(events::billAdd, [this](const Bill&) { refresh(); })
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { refresh(); });
}

void RepeatTaskDetailPage::onStart() {
    setFocus();
    refresh();
}

void RepeatTaskDetailPage::refresh() {
    // A task without a pack id becomes -1 and skips the query, so the page shows its empty view.
    const qint64 pack = _task.packid.value_or(-1);
    QList<Bill> bills;
    if (pack > 0) {
        try {
            // The kind limits the query to repeat packs, in addition to the pack id.
            bills = BillDao().listByPackId(Session::userId(), pack, {.kind = BillPackKind::Repeat});
        } catch (const std::exception& e) {
            // A failed read is logged and the list stays empty; setBills below still runs, so
            // earlier rows are replaced as well.
            qCWarning(lcUi) << "repeat task bills not read:" << e.what();
        }
    }
    _view->setBills(bills);
}
