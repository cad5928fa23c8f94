#pragma once

#include "bean/bill.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class BillBatchNotifier;

// What the batch bar's flows need from the screen.
class IBillBatchOperationView {
public:
    virtual ~IBillBatchOperationView() = default;
    // The confirm dialog in the error colour; true once the user confirmed.
    virtual QCoro::Task<bool> confirm(QString title, QString message, QString confirmText) = 0;
    // The confirmation-code dialog; onConfirmed runs once the shown code was typed.
    virtual void askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) = 0;
    // The modal loading dialog, closed by closeLoading.
    virtual void showLoading() = 0;
    virtual void closeLoading() = 0;
    // The platform's folder picker; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
    // The dialog offering the two ways of saving the images; it stays open while they run.
    virtual void showImageChoice(QStringList keys) = 0;
    // The address's picture as a local file (downloaded when absent); empty when it cannot be had.
    virtual QCoro::Task<QString> imageFile(QString url) = 0;
    virtual void openModifyPage(int count, QList<Bill> bills) = 0;
};

// The flows of the batch bar: modify, delete, and saving the selection's images.
class BillBatchOperationPresenter {
public:
    explicit BillBatchOperationPresenter(IBillBatchOperationView* view,
                                         std::shared_ptr<BillBatchNotifier> selection = nullptr);

    QCoro::Task<void> onModify(int count, QList<Bill> bills);
    QCoro::Task<void> onDelete(QList<Bill> bills);
    // After the code: pushes the waiting bills, deletes, cleans up; true when deleted.
    QCoro::Task<bool> executeDelete(QList<Bill> bills);

    void onDownloadAllImages(const QList<Bill>& bills);
    QCoro::Task<void> goSaveAllImages(QStringList keys);
    QCoro::Task<bool> saveSingleImage(QString key, int index, QString folder);
    QCoro::Task<void> goSaveAsZip(QStringList keys);

private:
    IBillBatchOperationView* _view;
    std::shared_ptr<BillBatchNotifier> _selection;
};
