#pragma once

#include <QtWidgets/QApplication>

// The one application object of the benchmark process, offscreen unless QT_QPA_PLATFORM says
// otherwise; made by the first case that needs widgets. Every case that needs one asks here: a
// second application object crashes the process when it ends.
inline QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "zelvo_bench";
    static char* argv[] = {name, nullptr};
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics (the font cache's thread storage) may already be
    // gone, and the application's destructor would touch them.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}
