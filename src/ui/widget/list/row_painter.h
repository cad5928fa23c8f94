#pragma once

#include "ui/base/decorations.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <optional>

class QPainter;
class QPainterPath;

// The pieces painted rows share: the card behind a group, an icon disc, a title over a subtitle,
// an amount in its bill colour, the divider between rows, and the focus ring of every control.
// Colours and fonts are read from the theme at paint time.
namespace rowpaint {

// Between a painted row's box and its card; what sits above the rows lines up with the cards by it.
inline constexpr int kCardInset = metrics::space::m;

// The corners of one row of a group card: rounded at the top of the first row and at the bottom
// of the last.
RoundCorners groupCorners(bool first, bool last, double radius);
// Fills rect in the card colour (or fill) in the given corners.
void card(QPainter& p, const QRectF& rect, const RoundCorners& corners, std::optional<QColor> fill = std::nullopt);

enum class DiscStyle {
    Filled, // a disc in the tint, the glyph on it in the on-accent colour
    Soft,   // a pale wash of the tint, the glyph in the tint
};
// A round disc filling the square rect with a glyph of the icon set (by name) at glyphShare of it.
void iconDisc(QPainter& p, const QRectF& rect, const QString& glyph, const QColor& tint,
              DiscStyle style = DiscStyle::Filled, double glyphShare = 0.6);

// A title line over a subtitle line, the pair centred in rect; no subtitle: the title alone,
// centred. Both are cut with an ellipsis.
void titleSubtitle(QPainter& p, const QRect& rect, const QString& title, const QString& subtitle,
                   const TextFormat& titleFormat = textformat::body,
                   const TextFormat& subtitleFormat = textformat::caption);

// The colour of an amount by bill type (the user's red/green switch applies).
QColor amountColor(int billType);
// The format amounts are painted in.
inline constexpr TextFormat amountFormat = textformat::body.withWeight(500);
// An amount at the right of rect in its bill colour, at most maxShare of the rect's width.
// Returns the width it took, so the title can stop before it.
int amount(QPainter& p, const QRect& rect, const QString& text, int billType, const TextFormat& format = amountFormat,
           double maxShare = 0.5);

// A hairline in the divider colour along the bottom of rect, from its left to its right.
void divider(QPainter& p, const QRectF& rect);

struct RingStyle {
    std::optional<QColor> color; // the accent when absent (or focusRingColorOn(on))
    double width = 2;
    bool dotted = false;      // a dotted line (small chips) instead of a solid one
    std::optional<QColor> on; // the background the ring stands on, when the accent may not show there
};

// The focus ring inside rect (inset by half its width) with the given corner radius.
void focusRing(QPainter& p, const QRectF& rect, double radius, const RingStyle& s = {});
// The focus ring as a circle inside rect.
void focusRingEllipse(QPainter& p, const QRectF& rect, const RingStyle& s = {});
// The focus ring along a shape the caller has already inset.
void focusRing(QPainter& p, const QPainterPath& path, const RingStyle& s = {});

} // namespace rowpaint
