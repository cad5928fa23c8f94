#pragma once

#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The bill flag dialog without its widgets: the working flag bits and the feature switch.
class BillFlagLogic {
public:
    static constexpr int kNotCount = 1;
    static constexpr int kNotBudget = 2;
    static constexpr const char* kHelpPath = "/ji-zhang-jie-mian/not_include.html";

    BillFlagLogic(int flags, std::optional<int> billType) : _flags(flags), _billType(billType) {}

    bool showBudgetRow() const { return _billType != 1; }
    bool switchOn() const { return _on; }
    bool isChecked(int bit) const { return (_flags & bit) == bit; }

    // A row toggles its own bit while the switch is on.
    void toggleFlag(int bit);
    // The switch was tapped: true when it is now off and the question must be asked.
    bool onSwitchTapped();
    // The question was answered "cancel": the switch is on again.
    void onCloseCancelled() { _on = true; }
    // The question was answered "confirm": the per-user switch is stored off and, for a
    // signed-in user, the server is told (not awaited).
    void onCloseConfirmed();
    // What the dialog hands back on Confirm: the switch, and the bits (0 when off).
    std::pair<bool, int> result() const { return {_on, _on ? _flags : 0}; }

    // The help page on the documentation host; empty without one.
    static QString helpUrl();

private:
    int _flags;
    std::optional<int> _billType;
    bool _on = true;
};
