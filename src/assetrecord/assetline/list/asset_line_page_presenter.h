#pragma once

#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>

// What the presenter needs of the asset line page.
class IAssetLineView {
public:
    virtual ~IAssetLineView() = default;
    virtual void rebuild() = 0;
};

// The asset line page's state: the window, the line it shows, and adjust mode with its typed
// month-end values, their carrying forward, the save and the reset.
class AssetLinePagePresenter : public std::enable_shared_from_this<AssetLinePagePresenter> {
public:
    AssetLinePagePresenter(Asset asset, IAssetLineView* view);

    const Asset& asset() const { return _asset; }
    const QList<SnapshotPtr>& line() const { return _line; }
    bool loaded() const { return _loaded; }
    bool adjusting() const { return _adjusting; }
    bool saving() const { return _saving; }
    bool resetting() const { return _resetting; }
    bool changed() const { return _changed; }
    bool newestFirst() const { return _newestFirst; }
    bool clickHint() const { return _clickHint; }

    // Recomputes the line of the window.
    void load();
    void setYears(int first, int last);
    void toggleSort();
    void hideClickHint();

    void startAdjust();
    // The typed text of a month; false when it changes nothing (the month's shown value).
    bool inputMoney(const SnapshotPtr& entry, const QString& text);
    void clearAdjust();
    // False when nothing was sent or the server refused; a refusal keeps adjust mode.
    QCoro::Task<bool> doSave();
    QCoro::Task<bool> doReset();

    // The months the user typed (sent by Save).
    QList<AssetSnapshot> typedSnapshots() const;
    // Whether an entry's month is the asset's creation month.
    bool isCreationMonth(const AssetSnapshot& entry) const;

    void detachView() { _view = nullptr; }

private:
    void onAdjustValue(const SnapshotPtr& entry);
    void redraw();

    Asset _asset;
    IAssetLineView* _view;
    QList<SnapshotPtr> _line;
    bool _loaded = false;
    int _firstYear = 0, _lastYear = 0;
    bool _adjusting = false;
    bool _saving = false;
    bool _resetting = false;
    bool _changed = false;
    bool _newestFirst = false;
    bool _clickHint = true;
};
