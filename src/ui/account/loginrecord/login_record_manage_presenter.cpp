/*
 * Holds the record list as observable state and makes the server calls that change it. load()
 * fills the state with a list or an error; askDelete() goes through the view's confirmation before
 * remove() runs. The state is touched after a request only if the presenter still exists.
 */
#include "ui/account/loginrecord/login_record_manage_presenter.h"

#include "core/account_manager.h"
#include "core/crash/crash_catcher.h"
#include "core/network/api/account_api.h"
#include "generated/s.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

LoginRecordManagePresenter::LoginRecordManagePresenter(ILoginRecordView* view, QObject* parent)
    : QObject(parent), _view(view) {}

// Points into the stored state, so use it at once and do not keep it across a change of the list.
const QList<LoginRecord>* LoginRecordManagePresenter::shown() const {
    const auto& v = _records.value();
    return v.data ? &*v.data : nullptr;
}

QCoro::Task<void> LoginRecordManagePresenter::load() {
    QPointer<LoginRecordManagePresenter> self(this);
    // The run number goes back with the result, tying the answer to this request and not to
    // another load.
    const int run = _records.begin();
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.getLoginRecords(uid);
    if (!self) co_return;
    if (!result.isSuccess()) {
        self->_records.setError(run, S::of().network_error_retry());
        co_return;
    }
    self->_records.setData(run, result.dataAs<QList<LoginRecord>>().value_or(QList<LoginRecord>()));
}

void LoginRecordManagePresenter::askDelete(const LoginRecord& record) {
    if (record.isCurrentLogin()) return;
    QPointer<LoginRecordManagePresenter> self(this);
    // The user may answer long after this call returns, so the callback keeps a copy of the record
    // and a guarded pointer.
    _view->confirmDelete(record, [self, record] {
        if (self) detach(self->removeConfirmed(record), QStringLiteral("remove sign-in record"));
    });
}

// Drops the bool so the task can be detached as one without a result.
QCoro::Task<void> LoginRecordManagePresenter::removeConfirmed(LoginRecord record) {
    co_await remove(std::move(record));
}

QCoro::Task<bool> LoginRecordManagePresenter::remove(LoginRecord record) {
    QPointer<LoginRecordManagePresenter> self(this);
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.removeLoginRecord(uid, record.id, record.deviceid);
    if (!result.isSuccess()) co_return false;
    if (!self || !self->shown()) co_return true;
    // By id: the list may have changed while the request ran.
    self->_records.update([&](AsyncValue<QList<LoginRecord>>& v) {
        auto& list = *v.data;
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].id == record.id) {
                list.removeAt(i);
                break;
            }
        }
    });
    co_return true;
}
