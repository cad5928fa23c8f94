#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>

class ActivityIndicator;

// An app-bar button that shows a spinner while a sync runs and has no size otherwise; pressing it
// (click, Enter or Space) only says that a sync is going on.
class SyncIngActionButton : public PressableWidget {
    Q_OBJECT
public:
    explicit SyncIngActionButton(QWidget* parent = nullptr);
    void rebuild();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ActivityIndicator* _spinner = nullptr;
};
