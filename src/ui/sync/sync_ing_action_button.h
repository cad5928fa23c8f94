#pragma once

#include <QtWidgets/QWidget>

class ActivityIndicator;

// An app-bar button that shows a spinner while a sync runs and has no size otherwise; pressing it
// only says that a sync is going on.
class SyncIngActionButton : public QWidget {
    Q_OBJECT
public:
    explicit SyncIngActionButton(QWidget* parent = nullptr);
    void rebuild();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ActivityIndicator* _spinner = nullptr;
};
