/*
 * Connects the asset area's entry points to its type picker, account editor and order page.
 * install has to run before other code uses the edit and sort doors.
 */
#include "ui/asset/asset_screens.h"

#include "bean/asset.h"
#include "logic/doors/asset_doors.h"
#include "ui/asset/asset_sort_page.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/asset/submit/submit_asset_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace asset_screens {

void openAssetTypeChoice(const QWidget* context, bool withInstallment) {
    QPointer<const QWidget> c(context);
    // The choice comes after this call has returned, when the context widget may be gone; the
    // pointer is then null and no editor opens.
    ChooseAssetTypeSheetWidget::show(
        context,
        [c](const AssetType& type, const std::optional<Bank>& bank) {
            // A type without a number counts as 0, which lies below the editor's range of 1 to 4.
            const int t = type.type.value_or(0);
            // Debts and loans have a form of their own.
            if (c && t >= Asset::Cash && t <= Asset::Invest)
                SubmitAssetCommonWidget::show(c, {type, bank, std::nullopt});
        },
        withInstallment);
}

void openAddAsset(QWidget* context) { openAssetTypeChoice(context, true); }

void install() {
    assetDoors().edit = [](QWidget* context, const Asset& asset) {
        if (asset.type >= Asset::Cash && asset.type <= Asset::Invest)
            SubmitAssetCommonWidget::show(context, {std::nullopt, std::nullopt, asset});
    };
    AssetSortPage::install();
}

} // namespace asset_screens
