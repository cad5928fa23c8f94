#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zelvo");
    QApplication::setApplicationName("Zelvo");
    QApplication::setApplicationVersion(ZELVO_VERSION);

    QLabel placeholder("Zelvo");
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(1200, 700);
    placeholder.show();
    return app.exec();
}
