#include "ui/theme/ui_fonts.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

#include <array>
#include <mutex>

namespace ui_fonts {

namespace ui_fonts_impl {

struct Region {
    const char* code;
    std::once_flag once;
    QString family;
};

std::array<Region, 3>& regions() {
    static std::array<Region, 3> r{{{"SC", {}, {}}, {"TC", {}, {}}, {"HK", {}, {}}}};
    return r;
}

QString registerRegion(const QString& region) {
    const QString dir = folder();
    if (dir.isEmpty()) return {};
    QString family;
    for (const char* style : {"Regular", "Bold"}) {
        const QString path = dir + QStringLiteral("/ZelvoUI%1-%2.otf").arg(region, QLatin1String(style));
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcUi) << "text face cannot be loaded:" << path;
            return {};
        }
        family = families.first();
    }
    return family;
}

} // namespace ui_fonts_impl

QString folder() {
    static const QString dir = [] {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zelvo/fonts/ZelvoUISC-Regular.otf");
        if (QFileInfo::exists(installed)) return QFileInfo(installed).absolutePath();
        const QString built = QStringLiteral(ZELVO_UI_FONT_DIR);
        return QFileInfo::exists(built + QStringLiteral("/ZelvoUISC-Regular.otf")) ? built : QString();
    }();
    return dir;
}

QString familyFor(const QString& region) {
    using namespace ui_fonts_impl;
    for (Region& r : regions()) {
        if (region != QLatin1String(r.code)) continue;
        std::call_once(r.once, [&r] { r.family = registerRegion(QString::fromLatin1(r.code)); });
        return r.family;
    }
    return {};
}

} // namespace ui_fonts
