#include "core/kv.h"
#include "ui/home_window.h"

#include <QtWidgets/QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zelvo");
    QApplication::setApplicationName("Zelvo");
    QApplication::setApplicationDisplayName("Zelvo");
    QApplication::setApplicationVersion(ZELVO_VERSION);

    KV::init();

    HomeWindow window;
    window.initWindow();
    return app.exec();
}
