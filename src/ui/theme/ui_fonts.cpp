/*
 * Locates the folder of regional text faces and turns a region code into a family name, working
 * each region out once and remembering the answer. There are two routes to the faces:
 * addFolderToFontconfig hands the whole folder to fontconfig and notes the complete families, and
 * registerRegion falls back to loading the two files through Qt when its family is not among them.
 * familyFor reads that note without a lock, so the fontconfig step has to be finished before the
 * first lookup; a region already answered is not looked up again.
 */
#include "ui/theme/ui_fonts.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <array>
#include <mutex>

namespace ui_fonts {

namespace ui_fonts_impl {

struct Region {
    const char* code;
    std::once_flag once;
    QString family;
};

// Built in place at first use, since a std::once_flag can be neither copied nor moved; callers get
// references to the same three entries.
std::array<Region, 3>& regions() {
    static std::array<Region, 3> r{{{"SC", {}, {}}, {"TC", {}, {}}, {"HK", {}, {}}}};
    return r;
}

// The families fontconfig took from the folder, each with both weights; set once by
// addFolderToFontconfig before the first familyFor.
struct FolderFaces {
    std::once_flag once;
    QStringList families;
};

FolderFaces& folderFaces() {
    static FolderFaces f;
    return f;
}

// Sorts the faces into two lists by weight and keeps the names found in both: a family with a
// regular and a bold face is returned once, one with a regular face alone is dropped. A null set
// gives an empty list.
QStringList familiesWithBothWeights(const FcFontSet* set) {
    QStringList regular;
    QStringList bold;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        int weight = 0;
        // The string belongs to the pattern, so it is copied into a QString below and not freed
        // here.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        if (FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight) != FcResultMatch) continue;
        (weight >= FC_WEIGHT_BOLD ? bold : regular) << QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    QStringList both;
    for (const QString& f : regular)
        if (bold.contains(f) && !both.contains(f)) both << f;
    return both;
}

QString registerRegion(const QString& region) {
    const QString dir = folder();
    if (dir.isEmpty()) return {};
    const QString named = QStringLiteral("Zelvo UI ") + region;
    if (folderFaces().families.contains(named)) return named;
    QString family;
    // Both weights must load; if either fails the region has no family and the caller gets an
    // empty name.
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

QStringList addFolder(FcConfig* config, const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    if (path.isEmpty() || !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(path.constData()))) return {};
    return familiesWithBothWeights(FcConfigGetFonts(config, FcSetApplication));
}

} // namespace ui_fonts_impl

QString folder() {
    static const QString dir = [] {
        // applicationDirPath needs the application object; before it exists, the resolved
        // /proc/self/exe link gives the program's directory.
        const QString program = QCoreApplication::instance()
                                    ? QCoreApplication::applicationDirPath()
                                    : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        const QString installed = program + QStringLiteral("/../share/zelvo/fonts/ZelvoUISC-Regular.otf");
        if (QFileInfo::exists(installed)) return QFileInfo(installed).absolutePath();
        const QString built = QStringLiteral(ZELVO_UI_FONT_DIR);
        return QFileInfo::exists(built + QStringLiteral("/ZelvoUISC-Regular.otf")) ? built : QString();
    }();
    return dir;
}

void addFolderToFontconfig() {
    using namespace ui_fonts_impl;
    std::call_once(folderFaces().once, [] { folderFaces().families = addFolder(nullptr, folder()); });
}

QString familyFor(const QString& region) {
    using namespace ui_fonts_impl;
    for (Region& r : regions()) {
        if (region != QLatin1String(r.code)) continue;
        // An empty result is remembered too, so a failed load is not tried again.
        std::call_once(r.once, [&r] { r.family = registerRegion(QString::fromLatin1(r.code)); });
        return r.family;
    }
    return {};
}

} // namespace ui_fonts
