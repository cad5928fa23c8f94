#pragma once

#include "ui/base/base_state.h"

#include <functional>

class ZVListTile;
class ZVSwitchWidget;

// The choice of the local lock: the PIN switch and "Not Set" (no biometric rows on this
// platform). Every stored change runs the callback, so the opener can show the new type.
class SecurityProtectOptionSheet : public BasePage {
    Q_OBJECT
public:
    explicit SecurityProtectOptionSheet(std::function<void()> onChanged, QWidget* parent = nullptr);

    ZVListTile* codeRow() const { return _code; }
    ZVSwitchWidget* codeSwitch() const { return _codeSwitch; }
    ZVListTile* noneRow() const { return _none; }

    void toggleCode();
    void clearAuth();

private:
    void refresh();
    void changed();

    std::function<void()> _onChanged;
    ZVListTile* _code = nullptr;
    ZVSwitchWidget* _codeSwitch = nullptr;
    ZVListTile* _none = nullptr;
    bool _asking = false;
};
