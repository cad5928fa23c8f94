#pragma once

#include "utils/state/state.h"

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// A text style: colour, size and weight; an absent size or weight is the default.
struct TextStyle {
    QColor color;
    std::optional<double> size;
    std::optional<int> weight; // CSS-like 100..900
    QFont font() const;
    // This style with some values replaced.
    TextStyle with(std::optional<QColor> c, std::optional<double> s = std::nullopt,
                   std::optional<int> w = std::nullopt) const;
    bool operator==(const TextStyle&) const = default;
};

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
};

// The full look of one theme.
struct ThemeData {
    int mode = 0; // 0 light, -1 dark
    ColorScheme scheme;
    TextStyle titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall;
    QColor hintColor;     // caption colour
    QColor disabledColor; // caption colour at 60 %
    QColor cardColor;     // cards and bottom sheets
    QColor canvasColor;   // page backgrounds
    QColor dialogColor;
    QColor dividerColor;
    double dividerThickness = 0.5;
    QColor appBarBackground, appBarForeground;
    TextStyle appBarTitle;
    TextStyle appBarToolbarText; // texts and text actions of the bar: body medium on primary
    QMargins listTilePadding;    // content padding of list rows (left, top, right, bottom)
    QColor inputUnderline, inputErrorUnderline;
    QColor chipBackground, chipSelected;
    // Raised buttons: filled with the secondary colour in light mode; toolkit defaults in dark.
    std::optional<QColor> raisedButtonFill, raisedButtonText;
    QColor textButtonColor, outlinedButtonColor;
    std::optional<QColor> outlinedButtonBorder;
    QColor selectionColor, cursorColor;

    bool isDark() const { return scheme.dark; }
};

// Colours that screens ask for by role; each has a light and a dark value.
enum class ColorRole {
    BaseText,         // the text of the newer screens
    BasePrimary,      // their accent
    BaseGrey,         // their lines and inactive parts
    BaseBackground,   // their page background
    AmountRed,        // spending or income, by the user's colour switch
    AmountGreen,      // the other of the two
    AmountNeutral,    // debts received and repaid
    AmountBlue,       // reimbursements
    AmountRefund,     // refunds
    ToastBackground,  // a toast
    ToastError,       // an error toast
    PlainButton,      // a plain (not highlighted) sheet button
    OnAccent,         // text on an accent-filled button or toast
    ChartTooltip,     // the box of a chart tooltip
    ChartTooltipText, // its text
    PlainBlue,        // a pane whose key names no screen
    ImageText,        // texts over a cover picture
    ImageStrip,       // the darkened strip under texts on a cover picture
    ImageFallback,    // a cover card whose picture is missing, under texts in ImageText
    RatingButton,     // the button of the home rating invitation
    NoteOrange,       // a caution note inside a card
    IntroRed,         // the first card of the cross-platform header
    IntroGreen,       // its second card
    // Badges of feedback cards: type, app type and marks.
    BadgeTeal,
    BadgeError,
    BadgeOrange,
    BadgeIndigoAccent,
    BadgeBlue,
    BadgeBlueGrey,
    BadgeGreen,
    BadgeDeepOrange,
    BadgeBlueAccent,
    BadgeRedAccent,
    BadgePlain, // an app type of no known platform: black, light grey on the dark card
};
// The role's light value, or its dark value when dark.
QColor colorOf(ColorRole role, bool dark);

// The contrast of two opaque colours by their relative luminance: 1 (equal) up to 21 (black on
// white). Texts need 4.5, focus rings and other marks 3.
double contrastRatio(const QColor& a, const QColor& b);
// A focus ring colour that keeps 3:1 on an opaque background: the accent where it does, else the
// colour on the accent (an accent-filled button), else the accent darkened (lightened on dark
// backgrounds) until it does.
QColor focusRingColorOn(const QColor& background);
// The focus rule of a styled push button, "border:2px solid <focusRingColorOn(background)>;".
QString focusBorderCss(const QColor& background);

// The font families of every text in the current locale: Noto Sans CJK in the face of the
// locale's region (SC; TC for zh_TW; HK for zh_HK), MiSans first for simplified text where
// installed, then Noto Sans and Noto Color Emoji.
QStringList appFontFamilies();
QStringList appFontFamilies(const QString& localeName);

class ThemeBuilder {
public:
    // 0 the light theme, -1 the dark theme; anything else the light colour scheme.
    static ThemeData getThemeData(int mode);
    static ColorScheme lightScheme();
    static ColorScheme darkScheme();
};

class AppTheme {
public:
    static ThemeData build(bool darkMode = false) { return ThemeBuilder::getThemeData(darkMode ? -1 : 0); }

    // The theme shown now, from the theme id and the platform's brightness.
    static const ThemeData& current();
    // Follows the theme id from now on: applies palette and font to the application and tells
    // every watcher on each change. Safe to call more than once.
    static void install();
    // A new language may need another face: once installed, fonts are applied again and every
    // watcher restyles. The wiring point calls it on each change of the chosen language.
    static void languageChanged();
    // Calls restyle now and after every theme change while w lives.
    static void watch(QWidget* w, std::function<void()> restyle);
    // The signal source of theme changes.
    static StateNode* notifier();
    // A colour role in the theme shown now.
    static QColor color(ColorRole role) { return colorOf(role, current().isDark()); }
};

class FontConfigs {
public:
    static QColor getTextColorMain(bool dark) { return dark ? QColor(0xFFE0E0E0) : QColor(0xFF101214); }
    static QColor getTextColorSubtitle(bool dark) { return dark ? QColor(0xFF9E9E9E) : QColor(0xFF494F57); }
    static QColor getTextColorCaption(bool dark) { return dark ? QColor(0xFF616161) : QColor(0xFF879099); }
    // Bold when the platform asks for bold text (never on this desktop).
    static std::optional<int> getFontWeightForSpan(const QWidget* context);
    static TextStyle getTextStyleCaptionForSpan(const QWidget* context);
    static QColor getImageOverlay(const QWidget* context);
};

// "theme_id" of the settings store: "" follows the system, "white" light, "dblack" dark.
class ThemeHelper {
public:
    static QString getThemeId();
    static void setTheme(const QString& id);
    // (light slot, dark slot)
    static std::pair<ThemeData, ThemeData> getTheme(const QString& id);
    // Brightness of the platform, read once at first use; tests may set it.
    static bool platformIsDark();
    static void setPlatformDarkForTest(std::optional<bool> dark);
};

// The theme id that the frame follows; its first value is ThemeHelper::getThemeId().
StateProvider<QString>& themeProvider();
