#pragma once

#include <QtCore/QString>
#include <functional>

class Asset;
class AssetStat;
class QWidget;

// Where an asset ordering starts: the type (and sub type, status) or the group of the row.
struct AssetSortArgs {
    int type = 1;
    int stype = -1;
    int status = 0;
    QString groupId;
    QString groupName;
};

// The pages the asset screens open in other areas (or in asset screens still to come), filled
// from installScreenParts(). An empty door hides its action: the control is left out, never
// shown disabled.
struct AssetDoors {
    std::function<void(QWidget* context)> addAsset;     // the type choice of a new account
    std::function<void(QWidget* context)> hiddenAssets; // the hidden accounts
    std::function<void(QWidget* context)> assetGroups;  // the group manager
    std::function<void(QWidget* context, const Asset& asset)> details;
    std::function<void(QWidget* context, const Asset& asset)> edit;
    std::function<void(QWidget* context, const Asset& asset, std::function<void()> onDeleted)> remove;
    std::function<void(QWidget* context, const AssetSortArgs& args)> sort;
    std::function<void(QWidget* context, int stype)> debtLoanHome; // 51 debts, 52 loans
    std::function<void(QWidget* context)> installments;            // the installment plans
    std::function<void(QWidget* context)> addInstallment;          // a new installment plan
    std::function<void(QWidget* context)> settings;                // the settings page
    // An account's monthly balance line and its statistics (the detail pages' Trend and
    // Statistics).
    std::function<void(QWidget* context, const Asset& asset)> line;
    std::function<void(QWidget* context, const Asset& asset)> stat;
    // The asset analysis card of the list, made from the list's model.
    std::function<QWidget*(const AssetStat& stat)> analysisCard;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("addAsset", bool(addAsset));
        f("hiddenAssets", bool(hiddenAssets));
        f("assetGroups", bool(assetGroups));
        f("details", bool(details));
        f("edit", bool(edit));
        f("remove", bool(remove));
        f("sort", bool(sort));
        f("debtLoanHome", bool(debtLoanHome));
        f("installments", bool(installments));
        f("addInstallment", bool(addInstallment));
        f("settings", bool(settings));
        f("line", bool(line));
        f("stat", bool(stat));
        f("analysisCard", bool(analysisCard));
    }
};
AssetDoors& assetDoors();
