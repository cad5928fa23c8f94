#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

struct _FcConfig;

// The screens' own text faces: each regional Noto Sans CJK face cut down to the characters of the
// program's texts ("Zelvo UI SC", "Zelvo UI TC", "Zelvo UI HK"). They stand first in the text
// families, so a frame of the program's own texts never opens a whole 20 MB CJK face; a character
// they lack falls through to the whole face behind them.
namespace ui_fonts {
// The family of the region's faces ("SC", "TC" or "HK"), both weights registered at the first call;
// empty where the faces are not installed.
QString familyFor(const QString& region);
// Where the faces are: share/zelvo/fonts beside the installed program, else the build's folder.
// Works before the application object exists.
QString folder();
// Adds the folder to fontconfig's configuration, where fontconfig keeps its scan in its cache
// folder, so a later start reads the faces' descriptions instead of reading each face. For the
// start-up worker, after FcInit and before the font database is first used; familyFor then
// takes the faces from there.
void addFolderToFontconfig();

namespace ui_fonts_impl {
// Adds `dir` to a fontconfig configuration (nullptr: the current one); gives the families it then
// has both weights of.
QStringList addFolder(_FcConfig* config, const QString& dir);
} // namespace ui_fonts_impl
} // namespace ui_fonts
