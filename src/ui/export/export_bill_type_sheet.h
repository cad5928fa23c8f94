#pragma once

#include "ui/export/export_presenter.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <functional>
#include <optional>

// The bill types an export may hold: "All" hands {-1} back at once, other rows join the choice
// and Confirm hands it back (none when nothing was tapped).
class ExportBillTypeSheet : public AbsListSheetState<int> {
    Q_OBJECT
public:
    using OnChosen = std::function<void(const std::optional<QList<int>>&)>;
    ExportBillTypeSheet(std::optional<QList<int>> start, OnChosen onChosen, QWidget* parent = nullptr);

    void tap(int type);
    void confirm();

protected:
    QCoro::Task<std::optional<QList<int>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<int>>) override;
    QCoro::Task<std::optional<QList<int>>> loadFromAPI() override;
    QWidget* buildItem(const int& type, int index) override;
    QList<ActionItem> buildActions() override;

private:
    ExportTypeChoice _choice;
    OnChosen _onChosen;
};
