#pragma once

#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/filter/date_filter.h"
#include "ui/base/base_state.h"

#include <QtCore/QList>
#include <memory>
#include <optional>

class QVBoxLayout;

// One month's balance sheet: the debt ratio, then the asset and liability groups with a row per
// account. A row opens the account's month line; a saved or reset line reloads the month.
class BalanceSheetDetailPage : public BasePage {
    Q_OBJECT
public:
    BalanceSheetDetailPage(DateFilter month, std::shared_ptr<BalanceSheet> sheet, QWidget* parent = nullptr);
    static void start(const QWidget* context, std::shared_ptr<BalanceSheet> sheet);

    std::optional<qint64> refreshingAssetId() const { return _refreshingAssetId; }
    QList<QWidget*> assetRows() const { return _assetRows; }
    // Reloads the month's sheet from the local database, marking the row of the asset meanwhile.
    void _loadBalanceSheetFromDB(std::optional<qint64> assetId);

protected:
    void onStart() override;
    std::optional<Handlers> initEventBus() override;

private:
    void rebuild();

    DateFilter _dateFilter;
    std::shared_ptr<BalanceSheet> _sheet;
    std::optional<qint64> _refreshingAssetId;
    QVBoxLayout* _column = nullptr;
    QWidget* _header = nullptr;
    QList<QWidget*> _assetRows;
};
