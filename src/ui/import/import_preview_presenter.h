#pragma once

#include "bean/api_results.h"
#include "bean/import_pack.h"
#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// What the preview presenter needs of its page.
class IImportPreviewView {
public:
    virtual ~IImportPreviewView() = default;
    virtual void rebuild() = 0;
    // The one-time warning before a large import; it only informs.
    virtual void showWarning(const QString& message) = 0;
    virtual void showSuccess() = 0;
    virtual void closePage() = 0;
};

// One summary row of the preview.
struct ImportHeaderItem {
    QString title;
    std::optional<QString> value;
    QStringList names; // a row with names opens their list
    bool group = false;
    std::optional<QString> note; // a text under the title (why a row was left out)
};

// The preview's rows, the too-many check and the answer sent to the server.
class ImportPreviewPresenter {
public:
    struct Steps {
        std::function<QCoro::Task<APIResult>(const QString& uid, qint64 packId, bool confirm)> confirm;
        // Stores the created categories, tells the asset screens, starts a synchronisation.
        std::function<void(const QList<Category>&)> saveCategories;
        std::function<void()> afterConfirm;
        static Steps real();
    };

    ImportPreviewPresenter(IImportPreviewView* view, std::optional<ImportPack> pack, Steps steps = Steps::real());

    const std::optional<ImportPack>& pack() const { return _pack; }
    int action() const { return _action; }

    QList<ImportHeaderItem> headerItems() const;
    static QString countValue(int n);
    // "Found" count "bills in total", and "，Only" n " txns" when fewer were sent.
    static QString billCountHint(int count, int shown);
    std::optional<QString> _checkImportPack() const;
    // Why Confirm is off: the pack holds no bill that could be imported. None when it may be sent.
    std::optional<QString> confirmBlocked() const;
    // The rows of the file left out, each named at most this many times in the list.
    static constexpr int kRejectedShown = 50;

    QCoro::Task<void> _beforeConfirm();
    QCoro::Task<void> confirmResult(bool confirm);

private:
    IImportPreviewView* _view;
    std::optional<ImportPack> _pack;
    Steps _steps;
    // Expires with the presenter: an answer after the page closed still stores its data, but
    // touches no view.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    bool _warned = false;
    int _action = -1;
};
