/*
 * Wraps Qt's event delivery so that an exception leaving a handler is logged and reported, and the
 * event loop goes on.
 */
#include "ui/startup/zelvo_application.h"

#include "core/crash/crash_catcher.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

// QApplication keeps the reference to argc, so argc and argv must outlive this object.
ZelvoApplication::ZelvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZelvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCCritical(lcUi) << "uncaught error in an event handler:" << e.what();
        CrashCatcher::instance().report(QString::fromUtf8(e.what()), CrashCatcher::currentStackTrace());
    } catch (...) {
        qCCritical(lcUi) << "uncaught error in an event handler";
        CrashCatcher::instance().report(QStringLiteral("unknown error in an event handler"),
                                        CrashCatcher::currentStackTrace());
    }
    // Reached only after an exception; the event counts as not handled.
    return false;
}
