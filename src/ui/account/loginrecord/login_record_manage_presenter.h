#pragma once

#include "bean/login_record.h"
#include "utils/state/state.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

// What the presenter asks of the signed-in devices page beyond the list it watches.
class ILoginRecordView {
public:
    virtual ~ILoginRecordView() = default;
    // Asks the user to confirm removing a record; calls confirmed() on yes.
    virtual void confirmDelete(const LoginRecord& record, std::function<void()> confirmed) = 0;
};

// The signed-in devices page: the account's sign-in records, each but this device's removable.
// The page watches records(): loading, the list (possibly empty), or the error of a refused or
// failed request (the request layer has toasted its message).
class LoginRecordManagePresenter : public QObject {
    Q_OBJECT
public:
    using Records = AsyncProvider<QList<LoginRecord>>;

    explicit LoginRecordManagePresenter(ILoginRecordView* view, QObject* parent = nullptr);

    Records& records() { return _records; }
    // The list now, or nothing while none has arrived.
    const QList<LoginRecord>* shown() const;

    // Asks the server for the list; every opening of the page (and Retry) calls it.
    QCoro::Task<void> load();
    // The row's delete action: confirms, then removes.
    void askDelete(const LoginRecord& record);
    // Removes the record on the server, then its row, found by id; false when refused.
    QCoro::Task<bool> remove(LoginRecord record);

private:
    QCoro::Task<void> removeConfirmed(LoginRecord record);

    ILoginRecordView* _view;
    Records _records;
};
