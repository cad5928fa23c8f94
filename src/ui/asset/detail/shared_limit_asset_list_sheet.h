#pragma once

#include "bean/asset.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

// The credit cards on one shared limit: the card holding the limit first, then every card using
// it, each with what is still available on the shared limit. Read from the stored cards only.
class SharedLimitAssetListSheet : public AbsListSheetState<Asset> {
    Q_OBJECT
public:
    SharedLimitAssetListSheet(const QString& title, const Asset& card, QWidget* parent = nullptr);
    static void open(const QWidget* context, const QString& title, const Asset& card);
    // Wide enough for the rows' amounts at full size.
    QSize sizeHint() const override;

protected:
    void onStart() override;
    QCoro::Task<std::optional<QList<Asset>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Asset>>) override { co_return false; }
    QCoro::Task<std::optional<QList<Asset>>> loadFromAPI() override { co_return QList<Asset>(); }
    void onGetData(const std::optional<QList<Asset>>& list) override;
    QWidget* buildItem(const Asset& item, int index) override;

private:
    Asset _card;
};
