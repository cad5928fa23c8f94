#pragma once

#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_button_logic.h"

#include <functional>

class QColor;

// A refresh button of an app bar: a tap starts the page's reload unless the last accepted tap
// was less than 3 s ago ("Do not operate frequently"); the page shows it busy with startRefresh
// and stopRefresh through a QPointer it keeps to the button.
class ZVRefreshButtonBase : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onRefresh;
    };
    explicit ZVRefreshButtonBase(Options o, QWidget* parent = nullptr);

protected:
    Options _o;
};

// What the button keeps between rebuilds: the busy flag and the last accepted tap.
class ZVRefreshButtonStateBase : public ZVRefreshButtonBase {
    Q_OBJECT
public:
    using ZVRefreshButtonBase::ZVRefreshButtonBase;

    bool refreshing() const { return _refreshing; }
    // How often the busy look changed (each change redraws once).
    int stateRepaints() const { return _stateRepaints; }

    void startRefresh() { updateRefreshState(true); }
    void stopRefresh() { updateRefreshState(false); }
    void updateRefreshState(bool refreshing);
    // The tap: reads Clock::nowMs, then refreshes or shows the too-quick toast.
    void callbackOnClick();

protected:
    // The face in a colour: the spinner while refreshing, else the refresh icon, centred.
    void buildContent(QPainter& p, const QRectF& box, const QColor& color);
    virtual void refreshStateChanged() {}

private:
    bool _refreshing = false;
    RefreshTapGate _gate;
    int _stateRepaints = 0;
};
