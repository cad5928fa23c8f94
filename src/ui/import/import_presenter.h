#pragma once

#include "bean/api_results.h"
#include "bean/asset.h"
#include "bean/book.h"
#include "bean/import_pack.h"
#include "core/network/api_result.h"

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// What the import presenter needs of its page.
class IImportView {
public:
    virtual ~IImportView() = default;
    virtual void rebuild() = 0;
    virtual void toast(const QString& text) = 0;
    // The parsed file goes to the preview.
    virtual void openPreview(const std::optional<ImportPack>& pack) = 0;
    // The file was imported before: the two-row notice.
    virtual void showRepeatTips() = 0;
};

namespace import_presenter {
// Deletes the local bills of an import the server has dropped (none for a pack id of 0 or
// below) and asks the bill lists to reload; the number deleted. No account moves: the server
// dropped them with the import. -1 when the store fails (nothing is deleted then).
qint64 deletePackBills(const QString& userId, qint64 packId);
} // namespace import_presenter

// The import page's choices and the upload, submission and hand-over of one file.
class ImportPresenter {
public:
    // The largest file the page uploads.
    static constexpr qint64 kMaxFileBytes = 100LL * 1024 * 1024;

    // The server steps, faked in tests.
    struct Steps {
        std::function<QCoro::Task<APIResult>(const QString& uid)> uploadToken;
        // The stored key, or none on any failure.
        std::function<QCoro::Task<std::optional<QString>>(const QString& file, const QString& key, const QString& token,
                                                          std::function<void(double)> progress)>
            upload;
        std::function<QCoro::Task<APIResult>(const QString& uid, qint64 bookId, const QString& key,
                                             const QString& fileName, qint64 platformId, qint64 accountId,
                                             std::function<void(const QString&)> onRepeat)>
            submit;
        static Steps real();
    };

    explicit ImportPresenter(IImportView* view, Steps steps = Steps::real());

    // Reads the asset switch.
    void start();

    const std::optional<QString>& file() const { return _file; }
    const std::optional<ImportPlatform>& platform() const { return _platform; }
    const std::optional<Asset>& account() const { return _account; }
    const std::optional<Book>& book() const { return _book; }
    bool busy() const { return _busy; }
    void setAssetSwitchForTest(bool on) { _assetSwitch = on; }

    // A picked file clears the platform.
    void setFile(const QString& path);
    // Another platform clears the bound account.
    void setPlatform(const ImportPlatform& p);
    void setBook(const Book& b);
    void setAccount(const Asset& a);

    // The user's local books, counted once; -1 until then.
    int bookCount();
    bool _enableAssetEntry() const;
    // 13 for platform 66, 14 for 102, else 0.
    int accountSubType() const;
    QString _getFileName() const;
    // "importfile/" and 32 hex digits, new for every attempt.
    static QString newUploadKey();

    QCoro::Task<void> _uploadFile();

private:
    QCoro::Task<void> _waitImportResult(const QString& key);
    void onImportFailed();

    IImportView* _view;
    Steps _steps;
    // Expires with the presenter: a request that answers after the page closed touches nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    std::optional<QString> _file;
    std::optional<ImportPlatform> _platform;
    bool _busy = false;
    std::optional<Asset> _account;
    bool _assetSwitch = false;
    std::optional<Book> _book;
    int _bookCount = -1;
};
