#pragma once

// Plugs the kit's toasts, the clipboard and link opening into the shared functions' hooks.
// Called by every navigator; safe to call more than once.
void installKitUiHost();
