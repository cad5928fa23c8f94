/*
 * Carries out what the batch bar offers on the selected bills, asking the user through the view
 * and telling the result by toast. Deleting takes two stages: onDelete checks and asks, and
 * executeDelete does the work once the code was typed. Saving pictures starts in
 * onDownloadAllImages, which turns bills into image keys for the view's choice dialog;
 * goSaveAllImages and goSaveAsZip then work on such keys. The shared selection is touched in one
 * place, after a successful delete.
 */
#include "ui/parts/bill/batch/bill_batch_operation_presenter.h"

#include "core/bills/bill_batch_operations.h"
#include "generated/s.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <qcoro/qcorotask.h>

namespace bill_batch_operation_presenter_impl {

// Takes the day from Clock, the same source as the seconds in the file names, so both parts of a
// name agree.
QDate today() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date(); }

// QFile::copy refuses to overwrite, so an older target is removed first. Source and target must
// therefore be different files.
bool copyInto(const QString& source, const QString& target) {
    QFile::remove(target);
    return QFile::copy(source, target) && QFileInfo::exists(target);
}

} // namespace bill_batch_operation_presenter_impl

namespace logic = bill_batch_operations;

// Without a given selection the process-wide one is used. The view is held as a plain pointer and
// has to outlive the presenter and its running tasks.
BillBatchOperationPresenter::BillBatchOperationPresenter(IBillBatchOperationView* view,
                                                         std::shared_ptr<BillBatchNotifier> selection)
    : _view(view), _selection(selection ? std::move(selection) : billBatchProvider()) {}

// The bills come by value: the coroutine keeps its own copy while the dialog is open, whatever
// happens to the selection meanwhile.
QCoro::Task<void> BillBatchOperationPresenter::onModify(int count, QList<Bill> bills) {
    if (const auto refusal = logic::modifyRefusal(bills)) {
        functions::toast(*refusal);
        co_return;
    }
    const bool ok =
        co_await _view->confirm(S::of().batch_modify(), S::of().batch_modify_warning(), S::of().common_confirm());
    if (ok) _view->openModifyPage(count, bills);
}

QCoro::Task<void> BillBatchOperationPresenter::onDelete(QList<Bill> bills) {
    // One check serves twice: its refusal ends the flow before any dialog, otherwise it words the
    // question.
    const logic::DeleteCheck check = logic::checkDelete(bills);
    if (check.refusal) {
        functions::toast(*check.refusal);
        co_return;
    }
    const bool ok =
        co_await _view->confirm(S::of().batch_delete(), logic::deleteQuestion(check), S::of().batch_delete_button());
    if (!ok) co_return;
    // The callback copies the bills because this coroutine may have ended when the code is typed.
    // It also holds this, so the presenter must still exist then.
    _view->askCode(S::of().batch_delete_confirm_title(), S::of().batch_delete_irreversible(),
                   [this, bills] { detach(executeDelete(bills), QStringLiteral("batch delete")); });
}

QCoro::Task<bool> BillBatchOperationPresenter::executeDelete(QList<Bill> bills) {
    bill_batch_operations::LoadingScope loading(_view);
    logic::Outcome outcome;
    try {
        outcome = co_await logic::deleteBills(bills);
    } catch (const std::exception& e) {
        // The modal dialog is closed ahead of the toast, here and on the other paths.
        loading.close();
        functions::toast(S::of().common_operation_failed() + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        // Passed on after the toast, so that the task still ends with the exception for whoever
        // started it.
        throw;
    }
    loading.close();
    switch (outcome.kind) {
    case logic::Outcome::Kind::Refused: co_return false; // the request layer showed the server's message
    case logic::Outcome::Kind::Failed:
        functions::toast(outcome.error.isEmpty()
                             ? S::of().common_operation_failed()
                             : S::of().common_operation_failed() + QLatin1Char(' ') + outcome.error);
        co_return false;
    case logic::Outcome::Kind::Done: break;
    }
    functions::toast(S::of().batch_delete_success());
    // Reached on success alone: after a refusal or failure the rows stay selected and the user can
    // try again.
    _selection->exitSelectionMode();
    co_return true;
}

void BillBatchOperationPresenter::onDownloadAllImages(const QList<Bill>& bills) {
    const QStringList keys = logic::imageKeysOf(bills);
    if (keys.isEmpty()) {
        functions::toast(S::of().batch_no_images());
        return;
    }
    _view->showImageChoice(keys);
}

QCoro::Task<void> BillBatchOperationPresenter::goSaveAllImages(QStringList keys) {
    bill_batch_operations::LoadingScope loading(_view);
    // The folder is asked for before the first download, so cancelling costs nothing. An empty
    // path counts as cancelled.
    const std::optional<QString> folder = co_await _view->pickFolder();
    if (!folder || folder->isEmpty()) {
        loading.close();
        functions::toast(S::of().batch_image_save_canceled());
        co_return;
    }
    int saved = 0;
    bool failed = false;
    // One picture after another, and a failure does not stop the rest: 5 keys with 2 failures end
    // with saved = 3 and the partial toast.
    for (int i = 0; i < keys.size(); ++i) {
        if (co_await saveSingleImage(keys[i], i, *folder))
            ++saved;
        else
            failed = true;
    }
    loading.close();
    if (!failed)
        functions::toast(S::of().batch_image_save_success());
    else if (saved == 0)
        functions::toast(S::of().batch_image_save_failed());
    else
        functions::toast(S::of().batch_image_save_partial(QString::number(saved)));
}

QCoro::Task<bool> BillBatchOperationPresenter::saveSingleImage(QString key, int index, QString folder) {
    const std::optional<QString> url = Bill::getImageUrls(key, false);
    if (!url) {
        functions::toast(QStringLiteral("Image url is empty"));
        co_return false;
    }
    const QString file = co_await _view->imageFile(*url);
    if (file.isEmpty()) {
        qCWarning(lcUi).noquote() << S::of().batch_image_save_failed() + QStringLiteral("，") + *url;
        co_return false;
    }
    // The name is made from the day, the position in the list and the current second; copyInto
    // replaces a file that already has it.
    const QString name =
        logic::folderImageName(bill_batch_operation_presenter_impl::today(), index, Clock::nowSeconds());
    const bool ok = bill_batch_operation_presenter_impl::copyInto(file, QDir(folder).filePath(name));
    if (!ok) qCWarning(lcUi).noquote() << S::of().batch_image_save_failed() + QStringLiteral("，") + name;
    co_return ok;
}

QCoro::Task<void> BillBatchOperationPresenter::goSaveAsZip(QStringList keys) {
    bill_batch_operations::LoadingScope loading(_view);
    // A folder of this run alone, removed with this scope on every path: files of an earlier
    // failed run never reach this archive.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("Zelvo-imgs-XXXXXX")));
    // The reason goes to the log while the user sees a general message. It captures by reference
    // and is meant for this coroutine's own body.
    auto fail = [&](const QString& why) {
        loading.close();
        qCWarning(lcUi).noquote() << "batch images zip:" << why;
        functions::toast(S::of().batch_zip_save_failed());
    };
    if (!work.isValid()) {
        fail(work.errorString());
        co_return;
    }
    const QDate day = bill_batch_operation_presenter_impl::today();
    QStringList files;
    // All or nothing, unlike goSaveAllImages: one missing picture ends the run without an archive.
    // Entries count from 1, so i = 0 becomes number 1.
    for (int i = 0; i < keys.size(); ++i) {
        const std::optional<QString> url = Bill::getImageUrls(keys[i], false);
        QString source;
        if (url) source = co_await _view->imageFile(*url);
        const QString target = QDir(work.path()).filePath(logic::zipEntryName(day, i + 1));
        if (source.isEmpty() || !bill_batch_operation_presenter_impl::copyInto(source, target)) {
            fail(QStringLiteral("image %1 could not be had").arg(i + 1));
            co_return;
        }
        files << target;
    }
    const QString archive = logic::zipArchiveName(Clock::nowSeconds());
    // Asked once all pictures are at hand, so a failed download does not bother the user with a
    // picker.
    const std::optional<QString> folder = co_await _view->pickFolder();
    if (!folder || folder->isEmpty()) {
        work.remove();
        loading.close();
        functions::toast(S::of().batch_zip_save_canceled());
        co_return;
    }
    QString error;
    // files holds paths inside work, which therefore has to exist until the archive is written.
    if (!logic::writeZip(QDir(*folder).filePath(archive), files, &error)) {
        fail(error);
        co_return;
    }
    work.remove();
    loading.close();
    functions::toast(S::of().batch_zip_save_location(*folder));
}
