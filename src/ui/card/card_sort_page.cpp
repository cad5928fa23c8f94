/*
 * Lets the user reorder the locally stored cards and submits the result. loadKeys gives the base
 * page one string key per card and fills _byKey, which buildRow and send then use to get from a
 * key back to its card, so it has to run before them. send goes to the server first and touches
 * the local database only after success.
 */
#include "ui/card/card_sort_page.h"

#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/list/card_manage_presenter.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace card_sort_page_impl {

// The key is the decimal id, which send parses back into a number. Cards without an id would share
// the key "-1".
QString keyOf(const Card& c) { return QString::number(c.id.value_or(-1)); }

} // namespace card_sort_page_impl

CardSortPage::CardSortPage(bool asDialog, QWidget* parent)
    : SortPage({.title = S::of().card_sort_title(), .inDialog = asDialog, .taskName = QStringLiteral("card sort")},
               parent) {
    setObjectName(QStringLiteral("cardSortPage"));
}

void CardSortPage::open(const QWidget* context) {
    if (Responsive::isDesktop(context))
        detach(showSheet(context, [] { return new CardSortPage(true); }, {.showAsDialog = true}),
               QStringLiteral("card sort"));
    else
        gotoPage(context, new CardSortPage(false));
}

QStringList CardSortPage::loadKeys() {
    QStringList keys;
    // Emptied first so that a reload leaves no cards behind from the previous one.
    _byKey.clear();
    for (const Card& c : CardManagePresenterImpl::loadLocal(Session::userId())) {
        keys << card_sort_page_impl::keyOf(c);
        _byKey.insert(keys.last(), c);
    }
    return keys;
}

QWidget* CardSortPage::buildRow(const QString& key) {
    auto* row = new QWidget;
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, metrics::space::m);
    v->addWidget(new CardItemWidget(_byKey.value(key), {}, true));
    return row;
}

QCoro::Task<bool> CardSortPage::send(QStringList order) {
    QPointer<CardSortPage> self(this);
    QList<qint64> ids;
    QList<Card> list;
    for (const QString& k : order) {
        ids << k.toLongLong();
        list << _byKey.value(k);
    }
    const APIResult r = co_await CardAPI().reorder(Session::userId(), ids);
    // The page may have been closed during the request, so self is checked before anything else.
    // In that case, as on a refusal, nothing is stored or announced.
    if (!self || !r.isSuccess()) co_return false;
    // The server already has the new order at this point, so a failed local write is only logged
    // and the save still counts as done.
    try {
        CardDao().reOrder(list);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "cards: the new order could not be stored:" << e.what();
    }
    ::send(events::cardSubmit);
    co_return true;
}
