/*
 * Checks the form's values, turns them into a Card and saves it. The functions in
 * card_submit_logic work on their arguments alone, and the caller runs check() before buildCard().
 * The presenter then sends the card to the server, stores the copy that comes back and reports to
 * the view.
 */
#include "ui/card/submit/submit_card_presenter.h"

#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace card_submit_logic {

// Limits are inclusive: a name of exactly kNameMax characters passes. Holder and remark may be
// empty.
FieldErrors check(const Input& in) {
    const S& s = S::of();
    FieldErrors e;
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        e.name = s.alert_no_name();
    else if (name.size() > kNameMax)
        e.name = s.alert_name_to_large_x_prefix() + QString::number(kNameMax) + s.alert_name_to_large_x_suffix();
    const QString number = QString(in.number).remove(QLatin1Char(' ')).trimmed();
    if (number.isEmpty())
        e.number = s.card_no_empty();
    else if (number.size() > kNumberMax)
        e.number = s.card_no_too_long();
    if (in.holder.trimmed().size() > kHolderMax)
        e.holder = s.card_owner_too_long_prefix() + QString::number(kHolderMax) + s.card_owner_too_long_suffix();
    if (in.remark.trimmed().size() > kRemarkMax)
        e.remark = s.card_remark_too_long_prefix() + QString::number(kRemarkMax) + s.card_remark_too_long_suffix();
    return e;
}

Card buildCard(const Input& in, const std::optional<Card>& edited, const QString& userId) {
    Card c;
    // An id of -1 marks a card that has none yet.
    c.id = edited ? edited->id.value_or(-1) : -1;
    c.userid = userId;
    c.type = in.type;
    c.bank = in.name.trimmed();
    c.cardno = in.number.trimmed().remove(QLatin1Char(' '));
    c.owner = in.holder.trimmed();
    c.remark = in.remark.trimmed();
    c.sort = 0;
    // An empty picture list is left unset.
    if (in.images && !in.images->isEmpty()) c.images = in.images;
    return c;
}

QStringList typeNames() {
    QStringList out;
    for (int t = 0; t <= 4; ++t)
        out << Card::getCardName(t);
    return out;
}

} // namespace card_submit_logic

SubmitCardPresenterImpl::SubmitCardPresenterImpl(SubmitCardView* view, QObject* parent)
    : QObject(parent), _view(view) {}

// The result tells whether this call started a save, not whether it succeeded; success goes to
// onSubmitFinished(). A second call during a save returns false and sends nothing.
QCoro::Task<bool> SubmitCardPresenterImpl::startSubmit(Card card) {
    if (_saving) co_return false;
    _saving = true;
    QPointer<SubmitCardPresenterImpl> self(this);
    const APIResult r = co_await CardAPI().submit(Session::userId(), card);
    if (!self) co_return true;
    // Cleared before the view is called, because the view reads saving() to redraw its button.
    _saving = false;
    if (!r.isSuccess()) {
        if (_view) _view->onSubmitFinished(false);
        co_return true;
    }
    if (const std::optional<Card> stored = r.dataAs<Card>()) {
        bool written = false;
        try {
            written = CardDao().insertOrReplace(*stored);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "cards: the saved card could not be stored:" << e.what();
        }
        // Announced only once the card is in the database. A failed write still counts as success
        // for the view, as the server has the card.
        if (written) send(events::cardSubmit);
    }
    if (_view) _view->onSubmitFinished(true);
    co_return true;
}
