#pragma once

#include "ui/parts/bill/batch/bill_batch_operation_presenter.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class BillBatchNotifier;
class QLabel;

// The bar a bill list shows along its bottom while selection mode is on: close, the count,
// Delete, Download Pics and Modify. It shows and hides itself with selection mode, so a list
// adds it once below itself and never deletes it while an operation may run.
class BillBatchOperationPanel : public QWidget, public IBillBatchOperationView {
    Q_OBJECT
public:
    // roundBottom: lower corners of 12 (every list but the phone home list).
    explicit BillBatchOperationPanel(bool roundBottom, QWidget* parent = nullptr);
    ~BillBatchOperationPanel() override;

    QLabel* countLabel() const { return _count; }

    // Tests answer the folder picker instead of the platform's dialog.
    static void setFolderPickerForTest(std::function<std::optional<QString>()> picker);
    // Tests see the modify page opening (else it is pushed on the navigator).
    static void setModifyOpenerForTest(std::function<void(int, const QList<Bill>&)> opener);

    QCoro::Task<bool> confirm(QString title, QString message, QString confirmText) override;
    void askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) override;
    void showLoading() override;
    void closeLoading() override;
    QCoro::Task<std::optional<QString>> pickFolder() override;
    void showImageChoice(QStringList keys) override;
    QCoro::Task<QString> imageFile(QString url) override;
    void openModifyPage(int count, QList<Bill> bills) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void apply();

    bool _roundBottom;
    std::shared_ptr<BillBatchNotifier> _selection;
    std::unique_ptr<BillBatchOperationPresenter> _presenter;
    QLabel* _count = nullptr;
    std::function<void()> _closeLoading;
};

namespace bill_batch_ui {
// The modal loading dialog of the batch screens, not closed by a tap outside; the returned
// function closes it.
std::function<void()> openLoading(const QWidget* context);
} // namespace bill_batch_ui
