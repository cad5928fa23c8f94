/*
 * Gives the screenshot tests their folder, their themes and window sizes, and a way to keep a
 * picture elsewhere. Both public loops pass their sizes to eachForm, which runs the callback for
 * each theme and size.
 */
#include "support/screenshot_forms.h"

#include "ui/theme/app_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtGui/QImage>

namespace screenshots {

QString dir() {
    const QString d = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(d);
    return d;
}

namespace screenshot_forms_impl {
void eachForm(const QList<Size>& sizes, const std::function<void(const char* theme, const Size& s)>& fn) {
    // The theme is the outer loop, so two sizes give four runs with only one switch between them.
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        for (const Size& s : sizes)
            fn(theme, s);
    }
    themeProvider().set("white");
}
} // namespace screenshot_forms_impl

void forEachForm(const std::function<void(const char* theme, const Size& s)>& fn) {
    screenshot_forms_impl::eachForm({{1200, 700}, {390, 800}}, fn);
}

void forEachFormWithTablet(const std::function<void(const char* theme, const Size& s)>& fn) {
    screenshot_forms_impl::eachForm({{1200, 700}, {800, 700}, {390, 800}}, fn);
}

void keepCopy(const QString& png, const QString& destination) {
    const QImage shot(png);
    if (shot.isNull()) return;
    const QImage kept(destination);
    // Both are brought to one format, so a different pixel format alone does not count as a
    // change. A missing or unreadable destination goes on to the copy.
    if (!kept.isNull() && kept.convertToFormat(QImage::Format_ARGB32) == shot.convertToFormat(QImage::Format_ARGB32))
        return;
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // QFile::copy does not overwrite, so the old picture has to go first.
    QFile::remove(destination);
    if (!QFile::copy(png, destination)) qWarning() << "cannot keep a copy of" << png << "at" << destination;
}

} // namespace screenshots
