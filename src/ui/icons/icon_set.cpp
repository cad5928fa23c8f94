/*
 * Turns icon names into tinted pictures. An asset name is looked up for its glyph and colour role,
 * the glyph name for its code point, and render() draws that character from the icon font into an
 * image that paint() and renderAsset() place. Both lookups are binary searches over the generated
 * tables. The font is loaded on first need and its family name kept for later calls; a glyph that
 * cannot be drawn becomes a crossed box and is logged once.
 */
#include "ui/icons/icon_set.h"

#include "ui/icons/icon_tables.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <algorithm>
#include <cstring>

#ifndef ZELVO_ICON_FONT_FILE
// Used only when the build does not define a path of its own.
#define ZELVO_ICON_FONT_FILE "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
#endif

namespace icon_set_impl {

Q_LOGGING_CATEGORY(lcIcons, "zelvo.ui")

QString& loadedFamily() {
    // Empty until ensureFont() has succeeded.
    static QString f;
    return f;
}

// Needs a table sorted in strcmp order, because lower_bound halves the range by that comparison.
template <typename T>
const T* findByName(const T* begin, int count, const QByteArray& name) {
    const T* end = begin + count;
    const T* it = std::lower_bound(
        begin, end, name, [](const T& e, const QByteArray& n) { return std::strcmp(e.name, n.constData()) < 0; });
    // lower_bound gives the first entry not below the name, which for an unknown name is its
    // neighbour or the end; hence both the end test and the equality test.
    return it != end && name == it->name ? it : nullptr;
}

} // namespace icon_set_impl

using namespace icon_set_impl;

bool IconSet::ensureFont() {
    // The static initializer runs once even with several threads, and a failure is remembered too:
    // the font is not tried again in this run.
    static const bool ok = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(ZELVO_ICON_FONT_FILE));
        const QStringList fams = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (fams.isEmpty()) {
            qCWarning(lcIcons) << "icon font cannot be loaded:" << ZELVO_ICON_FONT_FILE;
            return false;
        }
        loadedFamily() = fams.first();
        return true;
    }();
    return ok;
}

QString IconSet::family() {
    // Called for its side effect of filling loadedFamily(); if the font cannot be loaded, the
    // family returned is empty.
    ensureFont();
    return loadedFamily();
}

std::optional<char32_t> IconSet::codePoint(const QString& glyph) {
    const auto* e = findByName(icon_tables::kGlyphs, icon_tables::kGlyphCount, glyph.toLatin1());
    if (!e) return std::nullopt;
    return char32_t(e->codePoint);
}

std::optional<IconSet::Asset> IconSet::asset(const QString& name) {
    // Keeps what follows the last slash: "assets/icons/ic_x.svg" becomes "ic_x.svg", and a name
    // without a slash stays whole.
    const QString file = name.section(QLatin1Char('/'), -1);
    const auto* e = findByName(icon_tables::kAssets, icon_tables::kAssetCount, file.toUtf8());
    if (!e) return std::nullopt;
    return Asset{QString::fromLatin1(e->glyph), QString::fromLatin1(e->svg), QString::fromLatin1(e->role), e->size};
}

QColor IconSet::roleColor(const QString& role, const ThemeData& t) {
    if (role.startsWith(QLatin1Char('#'))) return QColor(role);
    if (role == QLatin1String("secondary")) return t.scheme.secondary;
    if (role == QLatin1String("primary")) return t.scheme.primary;
    if (role == QLatin1String("onPrimary")) return t.appBarForeground;
    if (role == QLatin1String("error")) return t.scheme.error;
    if (role == QLatin1String("text")) return t.bodyLarge.color;
    if (role == QLatin1String("divider")) return t.dividerColor;
    if (role == QLatin1String("white")) return QColor(Qt::white);
    // Callers have to check isValid() before drawing with this colour.
    if (role == QLatin1String("own")) return {};
    // Any role not listed above ends here, so an unknown role gives the hint colour and no error.
    return t.hintColor;
}

QColor IconSet::roleColor(const QString& role) { return roleColor(role, AppTheme::current()); }

QImage IconSet::fallback(QSize pixelSize, const QColor& color) {
    // A size with either side at zero or below is replaced as a whole by 24 × 24.
    const QSize s = pixelSize.isEmpty() ? QSize(24, 24) : pixelSize;
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color.isValid() ? color : QColor(Qt::gray));
    // One sixteenth of the width, but at least one pixel: 24 gives 1.5, and 16 or less gives 1.
    pen.setWidthF(std::max(1.0, s.width() / 16.0));
    p.setPen(pen);
    // A stroke is centred on its path, so the box moves in by half the pen width to keep the
    // outline inside the image.
    const QRectF r =
        QRectF(img.rect()).adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    return img;
}

void IconSet::warnUnmapped(const QString& name) {
    static QMutex m;
    static QSet<QString> seen;
    // Held over both the lookup and the insert, so two threads cannot both log the same name.
    QMutexLocker lock(&m);
    if (seen.contains(name)) return;
    seen.insert(name);
    qCWarning(lcIcons) << "no picture for asset name" << name;
}

QImage IconSet::render(const QString& glyph, int logicalSize, const QColor& tint, double dpr) {
    // Device pixels: 24 at a ratio of 1.5 gives 36. The minimum of 1 keeps the image from being
    // null for a zero size.
    const int px = std::max(1, qRound(logicalSize * dpr));
    const auto cp = codePoint(glyph);
    // An unknown name is settled by the table alone, without loading the font. The box takes the
    // hint colour and not the requested tint.
    if (!cp || !ensureFont()) {
        warnUnmapped(glyph);
        QImage f = fallback(QSize(px, px), AppTheme::current().hintColor);
        f.setDevicePixelRatio(dpr);
        return f;
    }
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(family());
    f.setPixelSize(px);
    // Keeps Qt from taking a character this font lacks from some other installed font.
    f.setStyleStrategy(QFont::NoFontMerging);
    // Pictograms drawn on their own grid: unhinted, which also spares FreeType's auto-hinter
    // working out the glyph coverage of the font's large ligature tables at the first icon.
    f.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(f);
    p.setPen(tint.isValid() ? tint : QColor(Qt::black));
    const char32_t c = *cp;
    // fromUcs4 also handles code points above U+FFFF, which need two QChars.
    p.drawText(QRect(0, 0, px, px), Qt::AlignCenter, QString::fromUcs4(&c, 1));
    p.end();
    // Set only after drawing, so that the rectangle and font size above count in device pixels.
    img.setDevicePixelRatio(dpr);
    return img;
}

QImage IconSet::renderAsset(const QString& name, QSize pixelSize, std::optional<QColor> tint) {
    const auto a = asset(name);
    if (!a) return {};
    const QColor color = tint ? *tint : roleColor(a->role);
    // A missing side takes the other's value, and with both missing the table's size is used: 0 ×
    // 32 becomes 32 × 32, and 48 × 0 becomes 48 × 48.
    int w = pixelSize.width() > 0 ? pixelSize.width() : pixelSize.height();
    if (w <= 0) w = a->size;
    const int h = pixelSize.height() > 0 ? pixelSize.height() : w;
    if (a->glyph.isEmpty()) return {}; // an SVG of our own: the cache reads it from the resources
    // The glyph is square, so it is drawn at the shorter side. An invalid colour, as the "own"
    // role gives, becomes black.
    QImage g = render(a->glyph, std::min(w, h), color.isValid() ? color : QColor(Qt::black), 1);
    g.setDevicePixelRatio(1);
    if (w == h) return g;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Centres the glyph along the longer side: in 48 × 32 the 32 pixel glyph starts at x = 8.
    p.drawImage((w - g.width()) / 2, (h - g.height()) / 2, g);
    return img;
}

void IconSet::paint(QPainter& p, const QRectF& rect, const QString& glyph, const QColor& tint) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int side = qRound(std::min(rect.width(), rect.height()));
    const QImage img = render(glyph, side, tint, dpr);
    // Computed back from the real pixel count, so the image is drawn without scaling. A side of 17
    // at a ratio of 1.25 is 21.25, rounded to 21 pixels, which covers 16.8 logical pixels.
    const QSizeF logical(img.width() / dpr, img.height() / dpr);
    p.drawImage(QRectF(rect.center() - QPointF(logical.width() / 2, logical.height() / 2), logical), img);
}
