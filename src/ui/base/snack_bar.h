#pragma once

#include <QtCore/QString>

class QWidget;

// A message bar along the bottom of the window (failures of a load or a send); 4 s, one at a
// time. The last one shown can be read back, as toasts can.
class SnackBar {
public:
    static constexpr int kDurationMs = 4000;
    // context: any widget of the window.
    static void show(const QWidget* context, const QString& text);
    static QString last();
    static int shownCount();
    static QWidget* visibleIn(const QWidget* window);
};
