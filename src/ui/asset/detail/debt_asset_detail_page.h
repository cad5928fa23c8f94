#pragma once

#include "ui/asset/detail/asset_detail_page.h"
#include "ui/widget/zv_process_button.h"

#include <QtCore/QPointer>

// One debt or loan: its figures, its bills in one group, Edit and Delete, and the buttons to
// repay or receive, to borrow or lend more, and to finish or reopen it.
class DebtAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit DebtAssetDetailPage(Asset asset, QWidget* parent = nullptr);

    bool isDebt() const { return asset().stype == Asset::Debt; }
    // The header cells as (title, value), and the grid's column count.
    QList<QPair<QString, QString>> cells() const { return _cells; }
    static int columnsFor(QSize window, int cellCount);

    void onRepay();
    void onAppend();
    void _beforeFinish();
    QCoro::Task<void> _doFinish(std::optional<QDate> date);

protected:
    QList<QWidget*> getActions() override;
    QWidget* buildHeader() override;
    QWidget* buildBottomActions() override;

private:
    void _showFinishDatePicker();

    QPointer<ProcessButton> _finish;
    bool _finishing = false;
    QList<QPair<QString, QString>> _cells;
    int _columns = 2;
};
