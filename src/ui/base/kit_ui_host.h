#pragma once

class IUiHost;

// The kit's toasts, the clipboard and link opening as the UiHost service (installed by
// installServices()).
IUiHost& kitUiHost();
