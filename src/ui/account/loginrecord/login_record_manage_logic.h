#pragma once

#include "bean/login_record.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class ILoginRecordView {
public:
    virtual ~ILoginRecordView() = default;
    // The list arrived or lost a row; none keeps the spinner.
    virtual void listChanged() = 0;
};

// The signed-in devices page: the account's sign-in records, each but this device's removable.
class LoginRecordManageLogic : public QObject {
    Q_OBJECT
public:
    explicit LoginRecordManageLogic(ILoginRecordView* view, QObject* parent = nullptr);

    // None while no list has arrived (also after a refused request).
    const std::optional<QList<LoginRecord>>& records() const { return _records; }
    QCoro::Task<void> load();
    // After the confirm dialog: removes the record on the server, then its row, found by id.
    QCoro::Task<bool> _doDelete(LoginRecord record);

private:
    ILoginRecordView* _view;
    std::optional<QList<LoginRecord>> _records;
};
