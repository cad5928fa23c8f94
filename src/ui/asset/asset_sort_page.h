#pragma once

#include "bean/asset.h"
#include "logic/doors/asset_doors.h"
#include "ui/widget/reorder/sort_page.h"

#include <QtCore/QHash>

// The accounts of one type, group or debt list in the user's order, sorted by drag. Save sends
// the order and stores the positions; a refused order keeps the page with Save.
class AssetSortPage : public SortPage {
    Q_OBJECT
public:
    AssetSortPage(AssetSortArgs args, bool asDialog, QWidget* parent = nullptr);
    // A dialog with a close button on desktop windows, else a pushed page; completes when it
    // has closed.
    static QCoro::Task<void> open(const QWidget* context, AssetSortArgs args);
    // Fills assetDoors().sort.
    static void install();
    QList<Asset> assets() const;

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

private:
    AssetSortArgs _args;
    QHash<QString, Asset> _byKey;
};
