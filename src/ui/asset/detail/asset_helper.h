#pragma once

#include "bean/asset.h"

#include <functional>

class QWidget;

// Opens an asset's detail page or editor, and runs its deletion.
class AssetHelper {
public:
    // 2 the card page, 5 and 6 the debt page, 1, 3 and 4 the common page; else "Not Supported".
    static void gotoDetails(const QWidget* context, const Asset& asset);
    // 5 the debt form; 1 to 4 the account editor (through its door).
    static void gotoEdit(const QWidget* context, const Asset& asset);
    // The confirmation, the code, the checks and the deletion; onDeleted after a success.
    static void showDeleteConfirmDialog(QWidget* context, const Asset& asset, std::function<void()> onDeleted = {});

    // Fills the doors: details, delete, the debt form, the debt lists, the bill sheet's account
    // row and the edit of borrow and lend bills.
    static void install();
};
