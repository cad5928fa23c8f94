#pragma once

#include "database/grace_period_dao.h"
#include "ui/base/base_state.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtCore/QList>
#include <optional>

class QLabel;
class QVBoxLayout;
class ZVSwitchWidget;

// The line under an open credit header: today's card with the longest grace period, or "--"
// when every card is left out. A tap opens the grace periods of every card.
class CreditGracePeriodEntry : public ZVTapRow {
    Q_OBJECT
public:
    CreditGracePeriodEntry(const QList<GracePeriod>& list, std::function<void()> onTap, QWidget* parent = nullptr);

private:
    QLabel* _name = nullptr;
    QLabel* _days = nullptr;
};

// The grace periods of the user's cards: today's and the longest of each; in edit mode each card
// can be left out of the figures and the display switched off.
class GracePeriodListPage : public BasePage {
    Q_OBJECT
public:
    explicit GracePeriodListPage(QWidget* parent = nullptr);
    static void open(const QWidget* context);

    bool editing() const { return _editing; }
    void setEditing(bool editing);
    const QList<GracePeriod>& periods() const { return _list; }
    // Edit mode: flips whether the card counts.
    void toggle(int index);
    void save();
    void showGuide();
    ZVSwitchWidget* switchWidget() const { return _switch; }

protected:
    void onStart() override;

private:
    void rebuild();
    void askSwitchOff();

    QList<GracePeriod> _list;
    bool _loaded = false;
    bool _editing = false;
    bool _switchOn = true;
    QVBoxLayout* _body = nullptr;
    ZVSwitchWidget* _switch = nullptr;
};
