#pragma once

class Navigator;
struct RouteInfo;

// Ends the bill selection whenever another page opens over the list it was made in: a pushed
// route that is neither a popup nor the batch modify page closes the panel; pops never do.
namespace bill_batch_route_observer {

bool _shouldIgnoreRoute(const RouteInfo& route);
// Reads the process-wide selection and ends selection mode when it is on.
void _closePanel();
// Adds the observer to a window's navigator (once per navigator).
void attach(Navigator* navigator);

} // namespace bill_batch_route_observer
