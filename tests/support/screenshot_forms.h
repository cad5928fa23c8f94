#pragma once

#include <QtCore/QString>
#include <functional>

// The forms every screenshot test covers.
namespace screenshots {

struct Size {
    int w, h;
};

// <test binary folder>/screenshots, made on first use.
QString dir();

// Runs fn in the "white" and "dblack" themes at 1200x700 and 390x800, the theme set before each
// run; the "white" theme is set again at the end.
void forEachForm(const std::function<void(const char* theme, const Size& s)>& fn);
// The same with the tablet width 800x700 between the two (screens whose desktop form narrows).
void forEachFormWithTablet(const std::function<void(const char* theme, const Size& s)>& fn);

// Copies the saved picture `png` to `destination` when its pixels differ from the picture there, so
// a picture the documentation shows follows the screen (an unchanged screen leaves the file alone).
void keepCopy(const QString& png, const QString& destination);

} // namespace screenshots
