/*
 * Keeps the wallet's cards in memory and in step with the server and the local database. A load
 * puts the full list in _all, from which _counts and _shown are derived before the view is told.
 * Deleting goes to the server first, then to the database and the lists in memory. Both requests
 * are coroutines that may outlive the presenter, so each checks a QPointer to it after waiting.
 */
#include "ui/card/list/card_manage_presenter.h"

#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

CardManagePresenterImpl::CardManagePresenterImpl(ICardManageView* view, QObject* parent)
    : QObject(parent), _view(view) {}

QList<Card> CardManagePresenterImpl::loadLocal(const QString& userId) {
    return CardDao().listAll({QStringLiteral("userid")}, {userId},
                             {.orderCols = {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}}});
}

QCoro::Task<void> CardManagePresenterImpl::refreshAuto() { return _doRefresh(false); }

QCoro::Task<void> CardManagePresenterImpl::refreshByUser() { return _doRefresh(true); }

QCoro::Task<void> CardManagePresenterImpl::_doRefresh(bool force) {
    QPointer<CardManagePresenterImpl> self(this);
    // Remembered so that an answer arriving after a change of account can be recognised and
    // dropped.
    const QString uid = Session::userId();
    if (!force) {
        // The stored cards go to the view first, because the isEmptyList() test below depends on
        // what it now shows.
        _onGetList(loadLocal(uid), false);
        if (_view && !_view->isEmptyList() && !gateOpen(gates::cardList)) co_return;
    }
    if (!Session::isSignedIn()) co_return;
    const APIResult r = co_await CardAPI().list(uid);
    if (!self) co_return;
    if (!r.isSuccess() || uid != Session::userId()) {
        // No list is passed, so the cards in memory stay as they are, but the view still learns
        // that the request is over.
        _onGetList(std::nullopt, true);
        co_return;
    }
    const QList<Card> list = r.dataAs<QList<Card>>().value_or(QList<Card>());
    _onGetList(list, true);
    try {
        const CardDao dao;
        dao.deleteAll({QStringLiteral("userid")}, {uid});
        dao.saveAll(list);
        // Stamped last: if storing throws, the gate stays unstamped and a later automatic refresh
        // can ask the server again.
        gateStamp(gates::cardList);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "cards: the list could not be stored:" << e.what();
    }
}

void CardManagePresenterImpl::_onGetList(const std::optional<QList<Card>>& list, bool fromServer) {
    if (list) _all = *list;
    _filterTypes();
    _filterList();
    if (_view) _view->onGetList(fromServer);
}

// Counts are rebuilt from scratch: cards of types 0, 1, 0 give (-1, 3), (0, 2), (1, 1). The search
// starts after the first entry, which is the total. No cards means no entries, not even the total.
void CardManagePresenterImpl::_filterTypes() {
    _counts.clear();
    if (_all.isEmpty()) return;
    _counts.append({-1, int(_all.size())});
    for (const Card& c : _all) {
        auto it = std::find_if(_counts.begin() + 1, _counts.end(), [&](const auto& p) { return p.first == c.type; });
        if (it == _counts.end())
            _counts.append({c.type, 1});
        else
            ++it->second;
    }
}

void CardManagePresenterImpl::_filterList() {
    if (_type == -1) {
        _shown = _all;
        return;
    }
    _shown.clear();
    for (const Card& c : _all)
        if (c.type == _type) _shown.append(c);
}

// The view is not called back here; the caller has to redraw from shownCards() itself.
void CardManagePresenterImpl::changeType(int type) {
    _type = type;
    _filterList();
}

QCoro::Task<void> CardManagePresenterImpl::deleteCard(Card card) {
    QPointer<CardManagePresenterImpl> self(this);
    const qint64 id = card.id.value_or(-1);
    const APIResult r = co_await CardAPI().deleteCard(Session::userId(), id);
    if (!self || !r.isSuccess()) co_return;
    try {
        CardDao().remove(id);
    } catch (const std::exception& e) {
        // The server has already deleted the card, so a database failure is only logged and the
        // card still leaves the lists below.
        qCWarning(lcDb) << "cards: a deleted card stays stored:" << e.what();
    }
    auto sameId = [id](const Card& c) { return c.id.value_or(-1) == id; };
    _all.removeIf(sameId);
    _shown.removeIf(sameId);
    // When the last card of the chosen type goes, the filter falls back to -1 and the remaining
    // cards of other types appear instead of an empty list.
    if (_shown.isEmpty()) {
        _type = -1;
        _shown = _all;
    }
    _filterTypes();
    if (_view) _view->onDelete();
}

namespace card_copy {

QString shortText(const Card& card) { return card.cardno.value_or(QString()).remove(QLatin1Char(' ')); }

QString fullText(const Card& card) {
    const S& s = S::of();
    QString out = s.card_no() + QStringLiteral(": ") + shortText(card);
    const std::pair<QString, QString> parts[] = {{s.common_bank(), card.bank.value_or(QString())},
                                                 {s.card_holder(), card.owner.value_or(QString())},
                                                 {s.remark(), card.remark.value_or(QString())}};
    for (const auto& [label, value] : parts)
        if (!value.isEmpty()) out += QStringLiteral("\r\n") + label + QStringLiteral(": ") + value;
    return out;
}

} // namespace card_copy
