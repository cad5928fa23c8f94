#pragma once

#include "ui/base/base_state.h"

#include <QtWidgets/QWidget>
#include <functional>

class ProcessButton;

// The one-time upgrade card: what the new reimbursements do, the note on older versions and
// "Start Upgrade", busy while the call runs. onUpgraded gets true once the server converted.
class BaoxiaoUpgradeWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaoxiaoUpgradeWidget(std::function<void(bool)> onUpgraded, QWidget* parent = nullptr);

    void startUpgrade();

private:
    std::function<void(bool)> _onUpgraded;
    ProcessButton* _button = nullptr;
    bool _busy = false;
};

// What the manager shows until the upgrade has run for this user on this device.
class BxManagePageBeforeUpgrade : public BasePage {
    Q_OBJECT
public:
    explicit BxManagePageBeforeUpgrade(std::function<void(bool)> onUpgraded, QWidget* parent = nullptr);
    BaoxiaoUpgradeWidget* card() const { return _card; }

private:
    BaoxiaoUpgradeWidget* _card = nullptr;
};
