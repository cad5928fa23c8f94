#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <optional>

class QPainter;
class QRectF;
struct ThemeData;

// Icons drawn as tinted glyphs of the Material Icons font, and the table of our asset picture
// names ("assets/icons/ic_x.svg", "cateic_x.png") mapped to those glyphs.
class IconSet {
public:
    // Loads the font once; false (logged) when it cannot be read.
    static bool ensureFont();
    static QString family();

    static std::optional<char32_t> codePoint(const QString& glyph);

    struct Asset {
        QString glyph; // a glyph name, or empty when svg is set
        QString svg;   // a picture of our own in the resources
        QString role;  // colour role, "own", or "#RRGGBB"
        int size = 24; // logical pixels
    };
    // The entry of an asset name; any folder before the file name is ignored.
    static std::optional<Asset> asset(const QString& name);
    // The colour of a role in a theme; invalid for "own" (the picture's own colours).
    static QColor roleColor(const QString& role, const ThemeData& theme);
    static QColor roleColor(const QString& role);

    // The glyph at logicalSize × dpr device pixels, tinted; the image carries dpr. A glyph the
    // font lacks gives the fallback box.
    static QImage render(const QString& glyph, int logicalSize, const QColor& tint, double dpr = 1);
    // An asset picture at pixelSize (0 × 0: its own size at dpr 1); tint none: its role colour.
    // Null when the name is not in the table.
    static QImage renderAsset(const QString& name, QSize pixelSize, std::optional<QColor> tint);
    // The visible stand-in of a missing picture: a crossed box in the hint colour.
    static QImage fallback(QSize pixelSize, const QColor& color);
    // Logs an unmapped name once per run.
    static void warnUnmapped(const QString& name);
    // Draws a glyph centred in rect (logical pixels) at the painter's device pixel ratio.
    static void paint(QPainter& p, const QRectF& rect, const QString& glyph, const QColor& tint);
};
