/*
 * Ends the bill selection when a page is pushed over the list, using an observer that attach adds
 * to the navigator.
 */
#include "ui/parts/bill/batch/bill_batch_route_observer.h"

#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"

namespace bill_batch_route_observer {

bool _shouldIgnoreRoute(const RouteInfo& route) {
    return route.isPopup || route.name == QLatin1String(kBatchModifyRouteName);
}

void _closePanel() {
    const auto selection = billBatchProvider();
    // Without selection mode the state is left alone, sparing its watchers a change.
    if (selection->state().isSelectionMode()) selection->exitSelectionMode();
}

void attach(Navigator* navigator) {
    if (!navigator || navigator->property("billBatchObserved").toBool()) return;
    // The mark lives on the navigator itself, so a second attach returns early.
    navigator->setProperty("billBatchObserved", true);
    navigator->addObserver(navigator, [](RouteChange change, const RouteInfo& route, const RouteInfo*) {
        if (change == RouteChange::Push && !_shouldIgnoreRoute(route)) _closePanel();
    });
}

} // namespace bill_batch_route_observer
