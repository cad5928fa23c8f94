/*
 * Keeps a refresh button's busy flag and limits how often a tap may start a reload. The two are
 * independent: a tap does not set the flag, and the flag does not block a tap.
 */
#include "ui/widget/refreshbutton/zv_refresh_button_state_base.h"

#include "generated/s.h"
#include "ui/base/toast.h"
#include "ui/icons/icon_set.h"
#include "utils/clock.h"

#include <QtGui/QPainter>

ZVRefreshButtonBase::ZVRefreshButtonBase(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {}

void ZVRefreshButtonStateBase::updateRefreshState(bool refreshing) {
    if (refreshing == _refreshing) return;
    _refreshing = refreshing;
    ++_stateRepaints;
    refreshStateChanged();
    update();
}

void ZVRefreshButtonStateBase::callbackOnClick() {
    // With the default 3000 ms, after a tap accepted at 10000 one at 12999 is refused and one at
    // 13000 is accepted.
    if (!_gate.accept(Clock::nowMs())) {
        Toast::show(this, S::of().common_refresh_too_quick());
        return;
    }
    if (_o.onRefresh) _o.onRefresh();
}

void ZVRefreshButtonStateBase::buildContent(QPainter& p, const QRectF& box, const QColor& color) {
    if (_refreshing) return; // the spinner child draws itself
    IconSet::paint(p, box, QStringLiteral("refresh"), color);
}
