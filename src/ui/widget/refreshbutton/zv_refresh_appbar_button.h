#pragma once

#include "ui/widget/refreshbutton/zv_refresh_button_state_base.h"

class ActivityIndicator;

// The refresh action of an app bar: the icon (or the spinner while busy) in the on-primary
// colour, tooltip "Refresh", enabled while busy.
class ZVRefreshAppBarButton : public ZVRefreshButtonStateBase {
    Q_OBJECT
public:
    explicit ZVRefreshAppBarButton(Options o, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    ActivityIndicator* spinner() const { return _spinner; }

protected:
    void paintEvent(QPaintEvent*) override;
    void refreshStateChanged() override;

private:
    ActivityIndicator* _spinner = nullptr;
};
