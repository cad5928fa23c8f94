#pragma once

#include "ui/widget/listtile/zv_tap_row.h"

class ActivityIndicator;
class DataSyncerV2;
class QLabel;

// The card of the home list that invites a user who never pulled to start the first sync and
// shows its progress; it has no size once a pull time is stored. A tap, Enter or Space starts the
// sync; its line is its accessible name.
class SyncEntryWidget : public ZVTapRow {
    Q_OBJECT
public:
    explicit SyncEntryWidget(QWidget* parent = nullptr);
    // Tests hand in their own synchroniser.
    SyncEntryWidget(DataSyncerV2* syncer, QWidget* parent);

    QString lineText() const;
    bool spinnerShown() const;
    void rebuild();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void tapped();

    DataSyncerV2* _syncer;
    QLabel* _text = nullptr;
    ActivityIndicator* _spinner = nullptr;
};
