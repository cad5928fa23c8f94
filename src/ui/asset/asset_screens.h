#pragma once

class QWidget;

// The asset area's entries for the wiring point.
namespace asset_screens {

// A new account: the type picker (with or without the installment entry), then the editor for
// types 1 to 4.
void openAssetTypeChoice(const QWidget* context, bool withInstallment);
// The same with the installment entry.
void openAddAsset(QWidget* context);
// Fills the doors the asset screens serve themselves (the editor of types 1 to 4, the order page).
void install();

} // namespace asset_screens
