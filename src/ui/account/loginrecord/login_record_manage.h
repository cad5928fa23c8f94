#pragma once

#include "ui/account/loginrecord/login_record_manage_logic.h"
#include "ui/base/base_state.h"

class QVBoxLayout;
class QStackedLayout;

// One sign-in record: the device's name and time; "Current" or Delete.
class LoginRecordItemWidget : public QWidget {
    Q_OBJECT
public:
    LoginRecordItemWidget(const LoginRecord& record, std::function<void()> onDelete, QWidget* parent = nullptr);
    bool showsCurrent() const { return _current; }

private:
    bool _current = false;
};

// The signed-in devices page.
class LoginRecordManagePage : public BasePage, public ILoginRecordView {
    Q_OBJECT
public:
    explicit LoginRecordManagePage(QWidget* parent = nullptr);
    // A dialog-like sheet on tablets and desktops, a page on phones.
    static void start(QWidget* context);

    LoginRecordManageLogic* logic() const { return _logic; }
    QList<LoginRecordItemWidget*> rows() const { return _rows; }
    void listChanged() override;
    void showHelp();

protected:
    void onStart() override;

private:
    void askDelete(const LoginRecord& record);

    LoginRecordManageLogic* _logic;
    QStackedLayout* _stack = nullptr;
    QVBoxLayout* _list = nullptr;
    QList<LoginRecordItemWidget*> _rows;
};
