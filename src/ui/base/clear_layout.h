#pragma once

class QLayout;

namespace kit {

// Empties a layout before it is filled again: each item's widget is hidden and taken out of the
// widget tree at once (a widget waiting for deletion would still be painted and found as a child),
// then deleted once back in the event loop, as it may be running its own tap; nested layouts are
// emptied the same way and deleted, in order.
void clearLayout(QLayout* layout);

} // namespace kit
