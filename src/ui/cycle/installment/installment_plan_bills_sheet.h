#pragma once

#include "bean/bill.h"
#include "bean/installment.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

// The periods a plan will make, up to 120, under the three totals; periods still to come are
// highlighted.
class InstallmentPlanBillsSheet : public AbsListSheetState<Bill> {
    Q_OBJECT
public:
    explicit InstallmentPlanBillsSheet(Installment plan, QWidget* parent = nullptr);
    static int open(const QWidget* context, const Installment& plan);

protected:
    QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle) override;
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Bill>> local) override;
    QCoro::Task<std::optional<QList<Bill>>> loadFromAPI() override;
    QWidget* buildItem(const Bill& item, int index) override;
    QAbstractItemDelegate* buildDelegate() override;

private:
    Installment _plan;
    qint64 _now = 0;
};
