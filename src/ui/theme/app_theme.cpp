/*
 * Builds the light and dark looks and keeps the application on the one chosen by the theme id and
 * the platform's brightness. A change of themeProvider() runs refresh(), which turns the id into
 * light or dark and, when that answer differs from the last, sets the application's palette and
 * font and then fires the shared signal behind watch(). Both ThemeData objects are built once and
 * shared, so current() returns a reference. The platform's brightness has to be read before the
 * first palette is set. Fonts, role colours and focus rings are worked out on request.
 */
#include "ui/theme/app_theme.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "utils/kv.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

namespace app_theme_impl {

constexpr auto kThemeIdKey = "theme_id";

QFont::Weight toQtWeight(int w) {
    // CSS weights map one to one onto QFont::Weight in Qt 6.
    return static_cast<QFont::Weight>(std::clamp(w, 100, 900));
}

std::optional<bool> gPlatformDark;
bool gInstalled = false;
bool gCurrentDark = false;
// False until refresh() has run, so the first run applies the theme even when it is light, the
// value gCurrentDark starts with.
bool gHaveCurrent = false;

StateNode& themeChanged() {
    static StateNode* n = new StateNode;
    return *n;
}

// Ids other than the two fixed ones, the empty id included, follow the platform.
bool darkForId(const QString& id) {
    if (id == QLatin1String("white")) return false;
    if (id == QLatin1String("dblack")) return true;
    return ThemeHelper::platformIsDark();
}

void applyToApplication(const ThemeData& t) {
    QPalette p;
    const QColor text = t.bodyMedium.color;
    p.setColor(QPalette::Window, t.canvasColor);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, t.cardColor);
    p.setColor(QPalette::AlternateBase, t.canvasColor);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, t.cardColor);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, t.scheme.error);
    p.setColor(QPalette::PlaceholderText, t.hintColor);
    p.setColor(QPalette::Highlight, t.selectionColor);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, t.scheme.secondary);
    p.setColor(QPalette::ToolTipBase, t.dialogColor);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Mid, t.dividerColor);
    p.setColor(QPalette::Dark, t.dividerColor);
    p.setColor(QPalette::Light, t.cardColor);
    // setColor() without a group writes all three groups, so the disabled colours must come after
    // the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabledColor);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.disabledColor);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.disabledColor);
    QGuiApplication::setPalette(p);
    QFont f = QGuiApplication::font();
    f.setFamilies(appFontFamilies());
    // The size of every style that names none.
    f.setPixelSize(qRound(metrics::font::body));
    QGuiApplication::setFont(f);
}

// Each theme is built on the first call and then reused. It holds no font family, so a change of
// language needs no rebuild.
const ThemeData& themeFor(bool dark) {
    static const ThemeData light = ThemeBuilder::getThemeData(0);
    static const ThemeData darkT = ThemeBuilder::getThemeData(-1);
    return dark ? darkT : light;
}

void refresh() {
    const QString id = themeProvider().value();
    const bool dark = darkForId(id);
    // Only the brightness counts: going from the empty id on a dark platform to "dblack" gives
    // dark both times, so the palette is not set again and no signal is sent.
    const bool changed = !gHaveCurrent || dark != gCurrentDark;
    gCurrentDark = dark;
    gHaveCurrent = true;
    if (changed) {
        // The application comes before the signal, because fonts made by watchers start from the
        // application font.
        applyToApplication(themeFor(dark));
        emit themeChanged().changed();
    }
}

} // namespace app_theme_impl

using namespace app_theme_impl;

// Starts from the application font, so an absent size or weight keeps the application's value.
// Sizes are rounded because pixel sizes are whole numbers.
QFont TextStyle::font() const {
    QFont f = QGuiApplication::font();
    f.setFamilies(appFontFamilies());
    if (size) f.setPixelSize(qRound(*size));
    if (weight) f.setWeight(toQtWeight(*weight));
    return f;
}

// An empty argument means keep, so a size or weight once set can't be cleared here.
TextStyle TextStyle::with(std::optional<QColor> c, std::optional<double> s, std::optional<int> w) const {
    TextStyle r = *this;
    if (c) r.color = *c;
    if (s) r.size = s;
    if (w) r.weight = w;
    return r;
}

QStringList appFontFamilies() { return appFontFamilies(S::localeName()); }

QStringList appFontFamilies(const QString& localeName) {
    static const bool haveMiSans = QFontDatabase::families().contains(QStringLiteral("MiSans"));
    // Han characters take their regional forms from the face of the locale's region.
    QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (localeName.startsWith(QLatin1String("zh_TW"))) cjk = QStringLiteral("Noto Sans CJK TC");
    if (localeName.startsWith(QLatin1String("zh_HK"))) cjk = QStringLiteral("Noto Sans CJK HK");
    QStringList l;
    // Every locale but zh_TW and zh_HK keeps the SC face, English too, so MiSans leads there as
    // well where it is installed. For "zh_TW" the list is Noto Sans CJK TC, Noto Sans, Noto Color
    // Emoji.
    if (haveMiSans && cjk.endsWith(QLatin1String("SC"))) l << QStringLiteral("MiSans");
    l << cjk << QStringLiteral("Noto Sans") << QStringLiteral("Noto Color Emoji");
    return l;
}

// The values fill ColorScheme by position, so a field added or moved there shifts them in both
// schemes. The translucent blacks (0xDD is 221 of 255, about 87 %) need fromRgba(), since
// QColor(QRgb) ignores alpha. Primary is white here; the accent blue is the secondary colour,
// which is why code that wants the accent in either theme reads secondary.
ColorScheme ThemeBuilder::lightScheme() {
    return {false,
            QColor(0xFFFFFFFF),
            QColor::fromRgba(0xDD000000),
            QColor(0xFF3792FA),
            QColor(0xFFFFFFFF),
            QColor(0xFFFF5252),
            QColor(0xFFFFFFFF),
            QColor(0xFFFFFFFF),
            QColor::fromRgba(0xDD000000),
            QColor(0xFFF5F5F5),
            QColor::fromRgba(0xDD000000)};
}

ColorScheme ThemeBuilder::darkScheme() {
    return {true,
            QColor(0xFF3792FA),
            QColor(0xFFFFFFFF),
            QColor(0xFF3792FA),
            QColor(0xFFFFFFFF),
            QColor(0xFFFF5252),
            QColor(0xFF000000),
            QColor(0xFF121212),
            QColor(0xFFFFFFFF),
            QColor(0xFF000000),
            QColor(0xFFFFFFFF)};
}

// The scheme depends on -1 alone, while the button colours below test for 0. Another mode
// therefore gets light colours without a raised button fill.
ThemeData ThemeBuilder::getThemeData(int mode) {
    ThemeData t;
    t.mode = mode;
    t.scheme = mode == -1 ? darkScheme() : lightScheme();
    const bool dark = t.scheme.dark;
    const QColor main = FontConfigs::getTextColorMain(dark);
    const QColor sub = FontConfigs::getTextColorSubtitle(dark);
    const QColor caption = FontConfigs::getTextColorCaption(dark);
    t.titleLarge = {main, 16, std::nullopt};
    t.titleMedium = {main, 15, std::nullopt};
    t.titleSmall = {sub, 15, 400};
    t.bodyLarge = {main, std::nullopt, std::nullopt};
    t.bodyMedium = {main, std::nullopt, std::nullopt};
    t.bodySmall = {caption, 12, std::nullopt};
    t.hintColor = caption;
    t.disabledColor = caption;
    // Set on the copy, so hintColor keeps its full opacity.
    t.disabledColor.setAlphaF(0.6f);
    t.cardColor = t.scheme.surface;
    t.canvasColor = t.scheme.background;
    t.dialogColor = dark ? QColor(0xFF212121) : t.scheme.surface;
    t.dividerColor = dark ? QColor(0xFF222222) : QColor(0xFFEDF2F5);
    t.dividerThickness = 0.5;
    // The colour every bar is drawn in (ZVAppBar's default): the surface. It is the primary colour
    // of the light scheme too; the dark scheme's primary (the accent blue) would leave the bar's
    // on-primary title at 3.2:1.
    t.appBarBackground = t.scheme.surface;
    t.appBarForeground = t.scheme.onPrimary;
    t.appBarTitle = {t.scheme.onPrimary, 16, 700};
    t.appBarToolbarText = t.bodyMedium.with(t.scheme.onPrimary);
    t.listTilePadding = QMargins(12, 0, 12, 0);
    t.inputUnderline = QColor::fromRgba(0x1F000000);
    t.inputErrorUnderline = QColor(0xFFFF5252);
    t.chipBackground = t.scheme.surface;
    t.chipSelected = t.scheme.primary;
    if (mode == 0) {
        t.raisedButtonFill = t.scheme.secondary;
        t.raisedButtonText = t.scheme.onSecondary;
    }
    // The light primary is white and would vanish on a white card, so light text buttons take the
    // accent from secondary.
    t.textButtonColor = mode == 0 ? t.scheme.secondary : t.scheme.primary;
    t.outlinedButtonColor = mode == 0 ? t.scheme.onPrimary : t.scheme.onSurface;
    if (dark) {
        QColor b = t.scheme.primary;
        b.setAlphaF(0.54f);
        t.outlinedButtonBorder = b;
    }
    t.cursorColor = t.scheme.secondary;
    t.selectionColor = t.scheme.secondary;
    // Half transparent, because applyToApplication() keeps the normal text colour for highlighted
    // text.
    t.selectionColor.setAlphaF(0.5f);
    return t;
}

// Worked out from the id on each call and not from gCurrentDark, so it also answers before
// install().
const ThemeData& AppTheme::current() { return themeFor(darkForId(themeProvider().value())); }

void AppTheme::install() {
    if (gInstalled) return;
    gInstalled = true;
    gHaveCurrent = false;
    QObject::connect(&themeProvider(), &StateNode::changed, &themeChanged(), [] { refresh(); });
    refresh();
}

// Skips refresh(), which would do nothing while the brightness is unchanged, and applies and
// signals directly. gCurrentDark is valid here because install() has already run refresh().
void AppTheme::languageChanged() {
    if (!gInstalled) return;
    applyToApplication(themeFor(gCurrentDark));
    emit themeChanged().changed();
}

// The direct call comes first because restyle is moved into the connection afterwards. With w as
// the context object, Qt drops the connection when w is destroyed, so the callback may hold w as a
// plain pointer. A further call for the same widget adds a callback and does not replace the
// earlier one.
void AppTheme::watch(QWidget* w, std::function<void()> restyle) {
    if (!w || !restyle) return;
    restyle();
    QObject::connect(&themeChanged(), &StateNode::changed, w, [f = std::move(restyle)] { f(); });
}

StateNode* AppTheme::notifier() { return &themeChanged(); }

std::optional<int> FontConfigs::getFontWeightForSpan(const QWidget*) { return std::nullopt; }

// Changes a copy, as the theme behind current() is shared.
TextStyle FontConfigs::getTextStyleCaptionForSpan(const QWidget* context) {
    TextStyle s = AppTheme::current().bodySmall;
    if (auto w = getFontWeightForSpan(context)) s.weight = w;
    return s;
}

QColor FontConfigs::getImageOverlay(const QWidget*) {
    return AppTheme::current().isDark() ? QColor::fromRgba(0x30000000) : QColor(0xFFCCCCCC);
}

QString ThemeHelper::getThemeId() { return KV::getSysString(QString::fromLatin1(kThemeIdKey)).value_or(QString()); }

// Writes to the store only. themeProvider() reads the store once, when it is created, and
// refresh() follows the provider's value.
void ThemeHelper::setTheme(const QString& id) {
    // No id: follow the platform.
    if (id.isEmpty())
        KV::removeSys(QString::fromLatin1(kThemeIdKey));
    else
        KV::saveSysString(QString::fromLatin1(kThemeIdKey), id);
}

// A fixed id fills both slots alike, so either slot gives the same look. For other ids the light
// slot itself follows the platform: on a dark platform both slots are dark.
std::pair<ThemeData, ThemeData> ThemeHelper::getTheme(const QString& id) {
    if (id == QLatin1String("white")) return {AppTheme::build(false), AppTheme::build(false)};
    if (id == QLatin1String("dblack")) return {AppTheme::build(true), AppTheme::build(true)};
    return {AppTheme::build(platformIsDark()), AppTheme::build(true)};
}

bool ThemeHelper::platformIsDark() {
    if (!gPlatformDark) {
        // Read before our own palette replaces the platform's.
        const QPalette p = QGuiApplication::palette();
        // Window darker than its text means a dark platform; equal lightness counts as light.
        gPlatformDark = p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
    }
    return *gPlatformDark;
}

// Shows only while the id follows the platform. With "white" or "dblack" refresh() finds the same
// brightness and changes nothing.
void ThemeHelper::setPlatformDarkForTest(std::optional<bool> dark) {
    gPlatformDark = dark;
    if (gInstalled) refresh();
}

// Asks for the platform's brightness before anything else, so that it is cached while the palette
// is still the platform's. With "dblack" stored, darkForId() would not ask for it, and a later
// switch to following the system would measure our own dark palette instead.
StateProvider<QString>& themeProvider() {
    static auto* p = [] {
        (void)ThemeHelper::platformIsDark();
        return new StateProvider<QString>(ThemeHelper::getThemeId());
    }();
    return *p;
}

namespace app_theme_impl {
// Undoes the sRGB curve for each channel before weighting, since the weights hold for linear
// light. Alpha plays no part.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace app_theme_impl

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = app_theme_impl::luminance(a), lb = app_theme_impl::luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background is taken as opaque whatever its alpha. On white the accent reaches about 3.2 and
// is used. On the accent itself it has 1, so the white of onSecondary is taken. On the light page
// colour 0xF5F5F5 the accent has about 2.9 and white 1.1, so the accent is darkened; one step
// brings it to about 3.7.
QColor focusRingColorOn(const QColor& background) {
    constexpr double kRingContrast = 3.0;
    const ThemeData& t = AppTheme::current();
    QColor bg = background;
    bg.setAlpha(255);
    const QColor accent = t.scheme.secondary;
    if (contrastRatio(accent, bg) >= kRingContrast) return accent;
    if (contrastRatio(t.scheme.onSecondary, bg) >= kRingContrast) return t.scheme.onSecondary;
    // Away from the background's side: darker on light backgrounds, lighter on dark ones.
    const bool lightBg = contrastRatio(bg, Qt::black) > contrastRatio(bg, Qt::white);
    // The side is chosen by which of black and white contrasts more, which turns at a luminance of
    // about 0.18, well below the middle.
    QColor c = accent;
    // Each step changes the brightness by a factor of 1.15; the count bounds the loop.
    for (int i = 0; i < 20 && contrastRatio(c, bg) < kRingContrast; ++i)
        c = lightBg ? c.darker(115) : c.lighter(115);
    return c;
}

// On white this gives "border:2px solid rgba(55,146,250,1);".
QString focusBorderCss(const QColor& background) {
    const QColor c = focusRingColorOn(background);
    return QStringLiteral("border:2px solid rgba(%1,%2,%3,%4);")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF());
}

// Each pair is the light value, then the dark one, as ARGB. fromRgba() keeps the alpha that some
// roles rely on: 0xCC for the toast is 80 %, 0x33 for the image strip 20 %.
QColor colorOf(ColorRole role, bool dark) {
    auto pick = [dark](QRgb light, QRgb darkValue) { return QColor::fromRgba(dark ? darkValue : light); };
    switch (role) {
    case ColorRole::BaseText: return pick(0xFF282C35, 0xFFECECF4);
    case ColorRole::BasePrimary: return pick(0xFF2E98FF, 0xFF2E98FF);
    case ColorRole::BaseGrey: return pick(0xFFE6E6E6, 0xFF4D4D4D);
    case ColorRole::BaseBackground: return pick(0xFFF5F5F5, 0xFF1E1E1E);
    case ColorRole::AmountRed: return pick(0xFFEB595E, 0xFF99393D);
    case ColorRole::AmountGreen: return pick(0xFF25B87A, 0xFF1A8256);
    case ColorRole::AmountNeutral: return pick(0xFF757575, 0xFF757575);
    case ColorRole::AmountBlue: return pick(0xFF3792FA, 0xFF2B71C2);
    case ColorRole::AmountRefund: return pick(0xFF9E9E9E, 0xFF757575);
    case ColorRole::ToastBackground: return pick(0xCC323232, 0xCC323232);
    case ColorRole::ToastError: return pick(0xFFE53935, 0xFFE53935);
    case ColorRole::PlainButton: return pick(0xFFFFFFFF, 0xFF424242);
    case ColorRole::OnAccent: return pick(0xFFFFFFFF, 0xFFFFFFFF);
    case ColorRole::ChartTooltip: return pick(0xFF21263F, 0xFF21263F);
    case ColorRole::ChartTooltipText: return pick(0xFFFFFFFF, 0xFFFFFFFF);
    case ColorRole::PlainBlue: return pick(0xFF2196F3, 0xFF2196F3);
    case ColorRole::ImageText: return pick(0xFFFFFFFF, 0xFFFFFFFF);
    case ColorRole::ImageStrip: return pick(0x33000000, 0x33000000);
    case ColorRole::ImageFallback: return pick(0xFF5F6B7A, 0xFF3C4450);
    case ColorRole::RatingButton: return pick(0xFF78A0F8, 0xFF78A0F8);
    case ColorRole::NoteOrange: return pick(0xFFFF9138, 0xFFFF9138);
    case ColorRole::IntroRed: return pick(0xFFFF6464, 0xFFFF6464);
    case ColorRole::IntroGreen: return pick(0xFF25B87A, 0xFF25B87A);
    case ColorRole::BadgeTeal: return pick(0xFF009688, 0xFF26A69A);
    case ColorRole::BadgeError: return pick(0xFFB3261E, 0xFFF2B8B5);
    case ColorRole::BadgeOrange: return pick(0xFFFF9800, 0xFFFFA726);
    case ColorRole::BadgeIndigoAccent: return pick(0xFF536DFE, 0xFF8C9EFF);
    case ColorRole::BadgeBlue: return pick(0xFF2196F3, 0xFF42A5F5);
    case ColorRole::BadgeBlueGrey: return pick(0xFF607D8B, 0xFF90A4AE);
    case ColorRole::BadgeGreen: return pick(0xFF4CAF50, 0xFF66BB6A);
    case ColorRole::BadgeDeepOrange: return pick(0xFFFF5722, 0xFFFF7043);
    case ColorRole::BadgeBlueAccent: return pick(0xFF448AFF, 0xFF82B1FF);
    case ColorRole::BadgeRedAccent: return pick(0xFFFF5252, 0xFFFF8A80);
    case ColorRole::BadgePlain: return pick(0xFF000000, 0xFFE0E0E0);
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}
