#pragma once

#include <QtWidgets/QWidget>

class ActivityIndicator;
class DataSyncerV2;
class QLabel;

// The card of the home list that invites a user who never pulled to start the first sync and
// shows its progress; it has no size once a pull time is stored.
class SyncEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit SyncEntryWidget(QWidget* parent = nullptr);
    // Tests hand in their own synchroniser.
    SyncEntryWidget(DataSyncerV2* syncer, QWidget* parent);

    QString lineText() const;
    bool spinnerShown() const;
    void rebuild();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    DataSyncerV2* _syncer;
    QLabel* _text = nullptr;
    ActivityIndicator* _spinner = nullptr;
};
