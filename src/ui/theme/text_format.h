#pragma once

#include "ui/theme/app_theme.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <functional>
#include <optional>

class QLabel;
class QPaintDevice;
class QPainter;
class QRect;
class QWidget;

// The size step of a text.
enum class TextRole {
    Headline,   // a notice's heading
    TitleLarge, // a page or card title
    Title,      // a row's title
    Body,       // running text and row values
    BodySmall,  // secondary lines
    Caption,    // hints and times
    Button,     // a button's label
    ChartLabel, // chart axis titles and value labels
};

// Where a text takes its colour from in the theme shown now.
enum class TextColor {
    Main,     // the body text colour
    Subtitle, // second lines
    Hint,     // hints and captions
    Disabled, // the hint colour faded
    Accent,   // the theme's accent (links, text buttons)
    Error,    // a refusal or a destructive action
    OnAccent, // text on an accent-filled surface
    BarTitle, // an app bar's title
    Role,     // the colour role named by TextFormat::colorRole
};

// One text's look: a size step, a colour from the theme and a weight. Screens and painted rows
// take every font and colour from a format, so a theme or language switch restyles them.
struct TextFormat {
    TextRole role = TextRole::Body;
    TextColor color = TextColor::Main;
    int weight = 0; // 100..900; 0 keeps the role's own weight
    ColorRole colorRole = ColorRole::BaseText;

    constexpr TextFormat withWeight(int w) const {
        TextFormat f = *this;
        f.weight = w;
        return f;
    }
    constexpr TextFormat bold() const { return withWeight(700); }
    constexpr TextFormat in(TextColor c) const {
        TextFormat f = *this;
        f.color = c;
        return f;
    }
    constexpr TextFormat in(ColorRole r) const {
        TextFormat f = *this;
        f.color = TextColor::Role;
        f.colorRole = r;
        return f;
    }
    constexpr bool operator==(const TextFormat&) const = default;
};

// The formats screens start from.
namespace textformat {
inline constexpr TextFormat headline{TextRole::Headline, TextColor::Main, 700};
inline constexpr TextFormat titleLarge{TextRole::TitleLarge, TextColor::Main};
inline constexpr TextFormat title{TextRole::Title, TextColor::Main};
inline constexpr TextFormat body{TextRole::Body, TextColor::Main};
inline constexpr TextFormat bodySmall{TextRole::BodySmall, TextColor::Subtitle};
inline constexpr TextFormat caption{TextRole::Caption, TextColor::Hint};
inline constexpr TextFormat button{TextRole::Button, TextColor::Accent, 500};
inline constexpr TextFormat barTitle{TextRole::TitleLarge, TextColor::BarTitle, 700};
} // namespace textformat

// The font of a format in the current language's faces.
QFont fontOf(const TextFormat& f);
// The colour of a format in the theme shown now.
QColor colorOf(const TextFormat& f);
// The pixel size of a role.
double pixelSizeOf(TextRole role);

// Gives a widget the format's font and text colour now and after every theme or language change.
void bindText(QWidget* w, const TextFormat& f);
// Gives them once, for a widget that restyles itself on theme changes.
void applyFormat(QWidget* w, const TextFormat& f);

// Draws one line of text in a format inside rect, cut with an ellipsis when it does not fit.
// Reads theme and faces at paint time. Returns the width the shown text takes.
int paintText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The same in a colour of the painter's choosing (an amount coloured by its bill type).
int paintTextInColor(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, const QColor& color,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// Watches every text the two above had to cut, with the device and the rect (in the device's
// coordinates) it was painted in; the screenshot checker lists cut amounts by it. One watcher at a
// time; an empty function removes it.
using CutTextWatcher = std::function<void(QPaintDevice* device, const QRect& rect, const QString& text)>;
void setCutTextWatcher(CutTextWatcher watcher);
// Tells the watcher of a text cut by other painting code.
void noteCutText(QPainter& p, const QRect& rect, const QString& text);
// Watches the labels painted by paintLabelText that had to be cut: a fixed text of the program (a
// tile's title, a badge, a column head) that should show whole. The screenshot checker lists them.
void setCutLabelWatcher(CutTextWatcher watcher);
// A label of the program in a format, never cut while it can be read: drawn smaller when wider than
// rect, down to minPixelSize, and only below that cut with an ellipsis (and told to the label
// watcher). Returns the width taken.
int paintLabelText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, int minPixelSize = 9,
                   std::optional<QColor> color = std::nullopt);
// An amount in a colour, never cut while it can be read: a text wider than rect is drawn smaller,
// down to minPixelSize, and only below that cut (and told to the watcher). Returns the width taken.
int paintAmountText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, const QColor& color,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, int minPixelSize = 8);
// The width a whole text takes in a format, rounded up.
int textWidth(const TextFormat& f, const QString& text);
