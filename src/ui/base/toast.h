#pragma once

#include <QtCore/QString>

class QWidget;

struct ToastStyle {
    enum class Kind { Normal, Error };
    enum class Edge { Centre, Top, Bottom };
    Kind kind = Kind::Normal;
    int durationMs = 2000;
    Edge edge = Edge::Centre;
    int offset = 0; // from the top or bottom edge towards the middle
};

// Short messages as an overlay label in the window; the last one shown can be read back.
class Toast {
public:
    struct Record {
        QString text;
        ToastStyle::Kind kind = ToastStyle::Kind::Normal;
        int durationMs = 0;
        int serial = 0; // counts every toast of the run
    };

    // context: any widget of the window; without one the active (or first) window is used.
    static void show(const QWidget* context, const QString& text, const ToastStyle& o = {});
    static void error(const QWidget* context, const QString& text) {
        show(context, text, {.kind = ToastStyle::Kind::Error});
    }

    static Record last();
    static int shownCount();
    // The label that shows in the window now, if any.
    static QWidget* visibleIn(const QWidget* window);
};
