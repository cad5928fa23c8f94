/*
 * Loads and removes sign-in records through the server, keeps the list in an optional and reports
 * changes with listChanged(). Both coroutines check a QPointer after co_await, since the object
 * can be destroyed while a request runs.
 */
#include "ui/account/loginrecord/login_record_manage_logic.h"

#include "core/account_manager.h"
#include "core/network/api/account_api.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

LoginRecordManageLogic::LoginRecordManageLogic(ILoginRecordView* view, QObject* parent)
    : QObject(parent), _view(view) {}

QCoro::Task<void> LoginRecordManageLogic::load() {
    QPointer<LoginRecordManageLogic> self(this);
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.getLoginRecords(uid);
    // A failed request leaves the previous list in place and the view is not called.
    if (!self || !result.isSuccess()) co_return;
    // A successful answer that holds no readable list counts as an empty one.
    self->_records = result.dataAs<QList<LoginRecord>>().value_or(QList<LoginRecord>());
    self->_view->listChanged();
}

QCoro::Task<bool> LoginRecordManageLogic::_doDelete(LoginRecord record) {
    QPointer<LoginRecordManageLogic> self(this);
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.removeLoginRecord(uid, record.id, record.deviceid);
    if (!result.isSuccess()) co_return false;
    // The server has already removed the record, so the result is true even with no list to
    // update.
    if (!self || !self->_records) co_return true;
    // By id: the list may have changed while the request ran.
    auto& list = *self->_records;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].id == record.id) {
            list.removeAt(i);
            break;
        }
    }
    self->_view->listChanged();
    co_return true;
}
