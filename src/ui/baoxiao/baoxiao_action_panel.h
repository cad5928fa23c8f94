#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class BoxiaoFinishSheet;
class BaoxiaoManageLogic;
class OptionItem;
class QVBoxLayout;

// The manager's bottom panel over the selection: the embedded finish form while no selected
// bill is reimbursed, else "Reimburse Again" (the form as a sheet) and "Cancel Reimb. (x)".
class BaoxiaoActionPanel : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Empty, Form, Options };
    BaoxiaoActionPanel(BaoxiaoManageLogic* logic, std::function<void()> onCancel, QWidget* parent = nullptr);

    Mode mode() const { return _mode; }
    BoxiaoFinishSheet* form() const;

    void onNext();
    void onUnDo();

private:
    void refreshMode();
    void build(Mode mode);

    BaoxiaoManageLogic* _logic;
    std::function<void()> _onCancel;
    QVBoxLayout* _col = nullptr;
    QPointer<QWidget> _content;
    Mode _mode = Mode::Empty;
    bool _sheetShowing = false;
    QPointer<BoxiaoFinishSheet> _form;
    QPointer<OptionItem> _again;
    QPointer<OptionItem> _cancel;
};
