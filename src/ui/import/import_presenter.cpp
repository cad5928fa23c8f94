/*
 * Holds the import choices and carries one file through three server steps: an upload token, the
 * storage upload and the submission. The setters store a choice and ask the view to rebuild.
 * _uploadFile() checks the platform and the file and runs the first two steps; _waitImportResult()
 * then submits the stored key and hands the resulting pack to the preview. _busy blocks a second
 * start during the run. After each awaited answer a weak pointer to _alive is tested before this
 * object is touched, since it may be gone.
 */
#include "ui/import/import_presenter.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/network/api/common_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api_request_helper.h"
#include "core/network/object_storage/object_storage_client.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "utils/functions.h"
#include "utils/log_categories.h"
#include "utils/record_ids.h"
#include "utils/regular_file.h"

#include <QtCore/QDebug>
#include <exception>
#include <memory>

namespace import_presenter {

qint64 deletePackBills(const QString& userId, qint64 packId) {
    qint64 n = 0;
    try {
        // dropImport() reports its count through n. A std::exception from any part of the chain
        // becomes -1, so a caller tests for a negative number.
        ledger::Write().dropImport(userId, packId, &n).refreshLists().push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "import delete: the local bills could not be deleted:" << e.what();
        return -1;
    }
    return n;
}

} // namespace import_presenter

ImportPresenter::Steps ImportPresenter::Steps::real() {
    Steps s;
    s.uploadToken = [](const QString& uid) { return CommonAPI().getUploadToken(uid, CommonAPI::ImportFiles); };
    s.upload = [](const QString& file, const QString& key, const QString& token,
                  std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
        // file, key and token are references, so the caller must keep them alive until the task
        // ends; _uploadFile() does so with its own locals.
        try {
            // Named before the await: GCC 12 destroys a braced temporary of a co_await expression twice.
            ObjectStorageClient::PutOptions options;
            options.key = key;
            options.onProgress = std::move(progress);
            ObjectStorageClient client;
            ObjectStorageClient::PutResult r = co_await client.put(file, token, options);
            co_return r.key;
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
    };
    s.submit = [](const QString& uid, qint64 bookId, const QString& key, const QString& fileName, qint64 platformId,
                  qint64 accountId, std::function<void(const QString&)> onRepeat) {
        return ImportAPI().submit(uid, bookId, key, fileName, platformId, accountId,
                                  api_request_helper::buildOnRequestErrorWithExtraMsg(8001, std::move(onRepeat)));
    };
    return s;
}

ImportPresenter::ImportPresenter(IImportView* view, Steps steps) : _view(view), _steps(std::move(steps)) {}

void ImportPresenter::start() { _assetSwitch = UserApiConfigs::isAssetOpen(); }

void ImportPresenter::setFile(const QString& path) {
    _file = path;
    // The bound account stays set here; the next setPlatform() drops it.
    _platform.reset();
    _view->rebuild();
}

void ImportPresenter::setPlatform(const ImportPlatform& p) {
    _platform = p;
    _account.reset();
    _view->rebuild();
}

void ImportPresenter::setBook(const Book& b) {
    _book = b;
    _view->rebuild();
}

void ImportPresenter::setAccount(const Asset& a) {
    _account = a;
    _view->rebuild();
}

int ImportPresenter::bookCount() {
    // A count of 0 is kept as well: only a negative value asks the store.
    if (_bookCount < 0) _bookCount = int(BookDao().totalCount(AccountManager::instance().getLoginUserId(), -1));
    return _bookCount;
}

// Platform 66 with the switch on gives 13 > 0, so true; an id without a subtype gives 0 and false,
// whatever the switch.
bool ImportPresenter::_enableAssetEntry() const { return _platform && _assetSwitch && accountSubType() > 0; }

int ImportPresenter::accountSubType() const {
    if (!_platform) return 0;
    if (_platform->id == 66) return 13;
    if (_platform->id == 102) return 14;
    return 0;
}

QString ImportPresenter::_getFileName() const { return _file ? functions::getFileName(*_file) : QString(); }

QString ImportPresenter::newUploadKey() { return functions::_generateUploadFileKey(QStringLiteral("importfile/")); }

QCoro::Task<void> ImportPresenter::_uploadFile() {
    if (_busy || !_file) co_return;
    if (!_platform) {
        _view->toast(QStringLiteral("请选择导入来源"));
        co_return;
    }
    // A folder, a device or a pipe is refused at once, before any request.
    switch (regular_file::check(*_file, kMaxFileBytes)) {
    case regular_file::Refusal::None: break;
    case regular_file::Refusal::TooLarge: _view->toast(S::of().import_file_too_large()); co_return;
    case regular_file::Refusal::NotRegular: _view->toast(S::of().import_file_not_regular()); co_return;
    case regular_file::Refusal::Unreadable: _view->toast(S::of().import_upload_failed()); co_return;
    }
    // Set only after the checks, because their early returns do not clear it.
    _busy = true;
    _view->rebuild();
    const std::weak_ptr<int> alive = _alive;
    const Steps steps = _steps; // the calls' own state outlives a closed page
    const QString uid = AccountManager::instance().getLoginUserId();
    APIResult token;
    try {
        token = co_await steps.uploadToken(uid);
    } catch (const std::exception&) {
        token = APIResult();
    }
    if (alive.expired()) co_return;
    const std::optional<QString> tokenText = token.dataAs<QString>();
    // An empty token counts as a failure, just like an unsuccessful request.
    if (!token.isSuccess() || !tokenText || tokenText->isEmpty()) {
        onImportFailed();
        co_return;
    }
    IImportView* view = _view;
    // Named before the await, as in the upload step.
    std::function<void(double)> progress = [view, alive](double fraction) {
        // A fraction of 0.99 shows nothing, 1.0 shows the notice. The test of alive keeps a late
        // report from reaching a closed page.
        if (fraction >= 1.0 && !alive.expired()) view->toast(QStringLiteral("上传成功，正在处理中..."));
    };
    // A copy, because upload takes a reference that must last through the await, while setFile()
    // can change _file meanwhile.
    const QString file = *_file;
    const QString newKey = newUploadKey();
    std::optional<QString> key;
    try {
        key = co_await steps.upload(file, newKey, *tokenText, progress);
    } catch (const std::exception&) {
        key.reset();
    }
    if (alive.expired()) co_return;
    if (!key) {
        onImportFailed();
        co_return;
    }
    co_await _waitImportResult(*key);
}

QCoro::Task<void> ImportPresenter::_waitImportResult(const QString& key) {
    const QString uid = AccountManager::instance().getLoginUserId();
    IImportView* view = _view;
    const std::weak_ptr<int> alive = _alive;
    const Steps steps = _steps;
    std::function<void(const QString&)> onRepeat = [this, view, alive](const QString&) {
        // _busy is left alone in this callback; it is cleared once submit has answered.
        if (alive.expired()) return;
        _file.reset();
        view->rebuild();
        view->showRepeatTips();
    };
    // Read before the submission, since onRepeat may reset _file during it.
    const QString fileName = _getFileName();
    try {
        // An unset book or account goes out as -1, an unset platform as 0.
        const APIResult r =
            co_await steps.submit(uid, _book ? _book->bookid : -1, key, fileName, _platform ? _platform->id : 0,
                                  _account ? _account->id : -1, onRepeat);
        if (alive.expired()) co_return;
        if (r.isSuccess()) {
            const std::optional<ImportPack> pack = r.dataAs<ImportPack>();
            if (!pack) {
                // An answer whose pack cannot be read is a format failure, never a preview.
                _busy = false;
                _view->toast(S::of().import_upload_failed());
                _view->rebuild();
                co_return;
            }
            // The state is cleared and redrawn before the preview opens, so the page behind it no
            // longer shows the file. The chosen book stays.
            _file.reset();
            _busy = false;
            _platform.reset();
            _view->rebuild();
            _view->openPreview(pack);
            co_return;
        }
    } catch (const std::exception& e) {
        // An exception can also arrive after the page has closed, and then there is no view to
        // tell.
        if (alive.expired()) co_return;
        _view->toast(QStringLiteral("Upload Error: ") + QString::fromUtf8(e.what()));
    }
    // Reached by an unsuccessful answer or an exception. File and platform are kept for another
    // try, unless onRepeat has cleared the file.
    _busy = false;
    _view->rebuild();
}

void ImportPresenter::onImportFailed() {
    // The choices stay set, so the user can press start again.
    _view->toast(S::of().import_upload_failed());
    _busy = false;
    _view->rebuild();
}
