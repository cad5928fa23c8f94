#include "support/screenshot_forms.h"

#include "ui/theme/app_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace screenshots {

QString dir() {
    const QString d = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(d);
    return d;
}

void forEachForm(const std::function<void(const char* theme, const Size& s)>& fn) {
    const Size sizes[] = {{1200, 700}, {390, 800}};
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        for (const Size& s : sizes)
            fn(theme, s);
    }
    themeProvider().set("white");
}

} // namespace screenshots
