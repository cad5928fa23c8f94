#pragma once

#include "ui/base/base_state.h"
#include "ui/bill/setting/bill_show_setting_logic.h"

#include <QtCore/QList>

class BillItemWidget;
class ZVListTile;
class ZVSwitchWidget;

// How bill rows look: a sample row over the three switches (category icon, full category,
// remark first); a flip shows at once on the sample and on every list.
class BillShowSettingPage : public BasePage {
    Q_OBJECT
public:
    explicit BillShowSettingPage(QWidget* parent = nullptr);
    // Pushed as a page of its own.
    static void open(const QWidget* context);
    // The in-app link "bill_show" opens it until the settings page hosts it as a pane.
    static void registerLink();

    BillItemWidget* demoRow() const { return _demo; }
    ZVListTile* row(bill_show_setting_logic::Switch s) const;
    ZVSwitchWidget* switchOf(bill_show_setting_logic::Switch s) const;

private:
    void refresh();

    BillItemWidget* _demo = nullptr;
    QList<ZVListTile*> _rows;
    QList<ZVSwitchWidget*> _switches;
};
