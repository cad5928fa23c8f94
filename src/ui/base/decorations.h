#pragma once

#include "ui/theme/app_theme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QGradient>
#include <functional>
#include <optional>

class QPainter;
class QPainterPath;
class QWidget;
class QLabel;
class QAbstractButton;

// Corner radii in logical pixels.
struct RoundCorners {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool operator==(const RoundCorners&) const = default;
    QPainterPath path(const QRectF& r) const;
};

struct BorderSide {
    double width = 0;
    QColor color;
    bool operator==(const BorderSide&) const = default;
};

// A filled box: a gradient when given (then no plain colour), else the colour.
struct BoxDecoration {
    std::optional<QColor> color;
    std::optional<QLinearGradient> gradient;
    RoundCorners corners;
    void paint(QPainter& p, const QRectF& r) const;
};

// A rounded-rectangle outline shape with an optional border.
struct ShapeBorder {
    RoundCorners corners;
    std::optional<BorderSide> side;
};

struct RoundCornerOptions {
    bool onlyBottom = false, onlyLeft = false, onlyRight = false, onlyTop = false;
    double size = 8;
};
RoundCorners buildRoundCorner(const RoundCornerOptions& o = {});

struct CardBgOptions {
    std::optional<QColor> bgColor; // the surface colour when absent
    double cornerSize = 8;
    std::optional<QLinearGradient> gradient;
    bool onlyBottom = false;
    bool onlyTop = false;
};
BoxDecoration buildCardBg(const QWidget* context, const CardBgOptions& o = {});
BoxDecoration buildCardBgRoundTop(const QWidget* context);
BoxDecoration buildCardBgRoundBottom(const QWidget* context);

ShapeBorder buildOptionBg(double corner = 8);
ShapeBorder buildOptionBgTop(std::optional<BorderSide> side = std::nullopt);
ShapeBorder buildOptionBgBottom();
ShapeBorder buildOptionBgLeft();
ShapeBorder buildOptionBgRight();

BorderSide buildDivider(const QWidget* context);

// A bar at the bottom of a page, over what scrolls behind it: filled with the card colour (following
// the theme) and casting a soft shadow upwards (black at 5 %, 2 px up, blur 4).
void liftBottomBar(QWidget* bar);

struct DivideOptions {
    bool bottomOrTop = true; // true: along the bottom edge
    bool enable = true;
    std::optional<double> width;
};
// Paints a divider line in front of the view along one edge; returns the view.
QWidget* divideWidget(const QWidget* context, QWidget* view, const DivideOptions& o = {});

struct HintTextOptions {
    std::optional<QColor> color;
    std::optional<double> fontS;
};
TextStyle buildHintTextStyle(const QWidget* context, const HintTextOptions& o = {});
TextStyle buildMoneyBoldText(double textSize = 16);
// The sheet's title: toolbar text style, one line, 16 px padding on every side.
QLabel* buildSheetTitle(const QWidget* context, const QString& title);

// Applies a text style to a label (font and colour).
void applyTextStyle(QWidget* w, const TextStyle& s);

QWidget* buildLinearPercentView(const QWidget* context, const QColor& color, double value);
QAbstractButton* buildFabButton(std::function<void()> onPressed, std::function<void()> onTooltip,
                                const QString& tooltip);

// The accessible text of a switch row: title, state and how to toggle it.
QString semanticsSwitchLabel(const QString& title, bool value);
QWidget* buildSemanticsSwitch(const QString& title, bool value, QWidget* row);

// Form borders.
struct InputBorder {
    bool outlined = false; // outlined box, else underline
    double radius = 0;
    QColor color;
    double width = 1;
};
struct InputBorderOptions {
    bool isError = false;
    bool isFocus = false;
};
QColor inputBorderColor(const QWidget* context, const InputBorderOptions& o = {});
InputBorder _buildAccountInputBorder(const QWidget* context, const InputBorderOptions& o = {});
InputBorder buildPlainInputBorder(const QWidget* context, const InputBorderOptions& o = {});
struct InputDecoration {
    QString label;
    QString hint;
    InputBorder enabled, focused, error, focusedError;
};
InputDecoration buildAccountInputDecoration(const QWidget* context, const QString& label, const QString& hint);
// Styles a line edit with a decoration, in its error form when error is set.
void applyInputDecoration(QWidget* lineEdit, const InputDecoration& d, bool error = false);

bool isDarkTheme(const QWidget* context);
std::optional<QString> colorToHex(const std::optional<QColor>& c);
std::optional<QColor> hexToColor(const std::optional<QString>& text);

// The fixed palette of the newer screens.
class Base {
public:
    static QColor getTextColor(const QWidget* c) { return colorOf(ColorRole::BaseText, isDarkTheme(c)); }
    static QColor getPrimaryColor(const QWidget* c) { return colorOf(ColorRole::BasePrimary, isDarkTheme(c)); }
    static QColor getGreyColor(const QWidget* c) { return colorOf(ColorRole::BaseGrey, isDarkTheme(c)); }
    static QColor getBgColor(const QWidget* c) { return colorOf(ColorRole::BaseBackground, isDarkTheme(c)); }
};
