#pragma once

#include <QtWidgets/QApplication>

// The one application object of the benchmark process, offscreen unless QT_QPA_PLATFORM says
// otherwise; made by the first case that needs widgets.
inline QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "zelvo_bench";
    static char* argv[] = {name, nullptr};
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}
