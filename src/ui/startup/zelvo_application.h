#pragma once

#include <QtWidgets/QApplication>

// The application object: an exception that escapes an event handler is reported to the crash
// catcher instead of ending the program.
class ZelvoApplication : public QApplication {
public:
    ZelvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
