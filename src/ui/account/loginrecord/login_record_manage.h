#pragma once

#include "ui/account/loginrecord/login_record_manage_presenter.h"
#include "ui/base/base_state.h"
#include "ui/widget/listtile/zv_listtile.h"

class AsyncView;
class QVBoxLayout;

// The kit row of one sign-in record: title the device's name, subtitle its sign-in time;
// trailing "Current" for this device, else Delete calling onDelete.
class LoginRecordItemWidget : public ZVListTile {
    Q_OBJECT
public:
    LoginRecordItemWidget(const LoginRecord& record, std::function<void()> onDelete, QWidget* parent = nullptr);
    bool showsCurrent() const { return _current; }

private:
    bool _current = false;
};

// The signed-in devices page. The presenter holds the list and the server calls; the page shows
// its load through an AsyncView and builds one kit row per record.
class LoginRecordManagePage : public BasePage, public ILoginRecordView {
    Q_OBJECT
public:
    explicit LoginRecordManagePage(QWidget* parent = nullptr);
    // A dialog-like sheet on tablets and desktops, a page on phones.
    static void start(QWidget* context);

    AsyncView* loadView() const { return _load; }
    QList<LoginRecordItemWidget*> rows() const { return _rows; }
    void showHelp();

    void confirmDelete(const LoginRecord& record, std::function<void()> confirmed) override;
    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void rebuildRows();

    LoginRecordManagePresenter* _presenter;
    AsyncView* _load = nullptr;
    QVBoxLayout* _list = nullptr;
    QList<LoginRecordItemWidget*> _rows;
};
