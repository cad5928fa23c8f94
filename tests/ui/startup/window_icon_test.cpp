#include "ui/startup/app_startup.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

// Every window shows the program's own icon, at each size a desktop asks for; the icon is the
// turtle on its green tile, not a generic glyph.
TEST(WindowIcon, EveryWindowHasTheProgramsIconAtItsSizes) {
    const QIcon before = QApplication::windowIcon();
    app_startup::applyWindowIcon();
    QWidget window;
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int s : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    const QImage big = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(big.size(), QSize(256, 256));
    // The tile's green near a corner, the shell's gold in the middle.
    const QColor tile = big.pixelColor(40, 200);
    EXPECT_GT(tile.green(), tile.red() + 40) << tile.name().toStdString();
    const QColor shell = big.pixelColor(75, 140);
    EXPECT_GT(shell.red(), 200) << shell.name().toStdString();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "zelvo");
    QApplication::setWindowIcon(before);
}
