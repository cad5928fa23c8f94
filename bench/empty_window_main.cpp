// The control of the start-up figures: an empty 1200 x 700 window in a plain Qt application,
// which prints its first frame through the same probe as the program and quits.
#include "ui/base/first_frame.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 700);
    first_frame::printAgeAndQuit(&window);
    window.show();
    return app.exec();
}
