#pragma once

#include "ui/base/base_state.h"

#include <QtCore/QHash>

class QVBoxLayout;
class ZVListTile;
class ZVSwitchWidget;

// Technical settings and repair tools: region, route, proxy, the frame-rate overlay, the reset of
// the sync state, the unsynced bills and the log.
class LabsPage : public BasePage {
    Q_OBJECT
public:
    explicit LabsPage(QWidget* parent = nullptr);

    // A row by key ("route", "proxy", "fps", "reset", "unsync", "logs"); null when not shown.
    ZVListTile* row(const QString& key) const { return _rows.value(key); }

    void showRouteOption();
    void toggleFps();
    void startReset();
    void rebuild();

private:
    ZVListTile* addRow(const QString& key, const QString& title, QWidget* trailing, std::function<void()> onTap);

    QVBoxLayout* _col = nullptr;
    QHash<QString, ZVListTile*> _rows;
    ZVSwitchWidget* _fps = nullptr;
};
