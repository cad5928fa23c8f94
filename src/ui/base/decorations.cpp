/*
 * Builds the look of cards, sheets, input fields and buttons. Some helpers return plain values
 * (corners, borders, text styles) that a caller paints or applies later; others return or change
 * live widgets. Values read the current theme once, when built, so they must be built again after
 * a theme change, while the widgets that register with AppTheme::watch read the theme inside their
 * callback or repaint. Overlays, effects and event filters are made children of the widget they
 * serve and are deleted with it.
 */
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/press_on_enter.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

// Walks the outline clockwise from the top left. Each radius is limited to half the width and half
// the height, so opposite arcs cannot overlap: a radius of 24 on a box of 100 by 20 becomes 10.
QPainterPath RoundCorners::path(const QRectF& r) const {
    QPainterPath p;
    const double tl = std::min({topLeft, r.width() / 2, r.height() / 2});
    const double tr = std::min({topRight, r.width() / 2, r.height() / 2});
    const double bl = std::min({bottomLeft, r.width() / 2, r.height() / 2});
    const double br = std::min({bottomRight, r.width() / 2, r.height() / 2});
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // Qt measures angles counter-clockwise from three o'clock, so starting at 90 with a sweep of
    // -90 turns clockwise from the top to the right side. A zero radius skips the arc and leaves a
    // square corner.
    if (tr > 0) p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0) p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0) p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

void BoxDecoration::paint(QPainter& p, const QRectF& r) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A gradient wins over a colour. With neither, nothing is drawn, but the painter must still be
    // restored to match the save above.
    if (gradient) {
        QLinearGradient g = *gradient;
        // Gradient stops are given from the box's top left to its bottom right unless set.
        if (g.start() == g.finalStop()) {
            g.setStart(r.topLeft());
            g.setFinalStop(r.topRight());
        }
        p.setBrush(g);
    } else if (color) {
        p.setBrush(*color);
    } else {
        p.restore();
        return;
    }
    p.drawPath(corners.path(r));
    p.restore();
}

// The values run top left, top right, bottom left, bottom right. The first flag set wins, so
// onlyTop together with onlyBottom rounds just the top.
RoundCorners buildRoundCorner(const RoundCornerOptions& o) {
    const double s = o.size;
    if (o.onlyTop) return {s, s, 0, 0};
    if (o.onlyBottom) return {0, 0, s, s};
    if (o.onlyLeft) return {s, 0, s, 0};
    if (o.onlyRight) return {0, s, 0, s};
    return {s, s, s, s};
}

BoxDecoration buildCardBg(const QWidget*, const CardBgOptions& o) {
    BoxDecoration d;
    d.corners = buildRoundCorner({.onlyBottom = o.onlyBottom, .onlyTop = o.onlyTop, .size = o.cornerSize});
    // A given gradient leaves the colour unset and bgColor unused. The surface colour is the
    // fallback when neither is given.
    if (o.gradient)
        d.gradient = o.gradient;
    else
        d.color = o.bgColor.value_or(AppTheme::current().scheme.surface);
    return d;
}

BoxDecoration buildCardBgRoundTop(const QWidget* c) { return buildCardBg(c, {.onlyTop = true}); }
BoxDecoration buildCardBgRoundBottom(const QWidget* c) { return buildCardBg(c, {.onlyBottom = true}); }

ShapeBorder buildOptionBg(double corner) { return {{corner, corner, corner, corner}, std::nullopt}; }
ShapeBorder buildOptionBgTop(std::optional<BorderSide> side) { return {buildRoundCorner({.onlyTop = true}), side}; }
ShapeBorder buildOptionBgBottom() { return {buildRoundCorner({.onlyBottom = true}), std::nullopt}; }
ShapeBorder buildOptionBgLeft() { return {buildRoundCorner({.onlyLeft = true}), std::nullopt}; }
ShapeBorder buildOptionBgRight() { return {buildRoundCorner({.onlyRight = true}), std::nullopt}; }

BorderSide buildDivider(const QWidget*) { return {0.5, AppTheme::current().dividerColor}; }

void liftBottomBar(QWidget* bar) {
    bar->setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(bar);
    shadow->setBlurRadius(4);
    // The negative offset throws the shadow upwards, over the content above the bar.
    shadow->setOffset(0, -2);
    QColor c(Qt::black);
    c.setAlphaF(0.05f);
    shadow->setColor(c);
    bar->setGraphicsEffect(shadow);
    AppTheme::watch(bar, [bar] {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, AppTheme::current().cardColor);
        bar->setPalette(p);
    });
}

namespace decorations_impl {

// A line painted over its parent along one edge; follows the parent's size and the theme.
class DividerOverlay : public QWidget {
public:
    DividerOverlay(QWidget* host, bool bottom, std::optional<double> width)
        : QWidget(host), _bottom(bottom), _width(width) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("divider"));
        host->installEventFilter(this);
        place();
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A resize moves the line back to its edge at the new width. A child added later would be
        // stacked above the line, so place() raises it again.
        if (o == parent() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) place();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeData& t = AppTheme::current();
        const double w = _width.value_or(t.dividerThickness > 0 ? t.dividerThickness : 0.0);
        QPen pen(t.dividerColor);
        pen.setWidthF(w > 0 ? w : 0.0); // 0 is the thinnest line the display draws
        p.setPen(pen);
        // Moves the line inwards by half its thickness so that it does not straddle the edge. With
        // a width of 0.5 in this one-pixel-high widget, y is 0.25 at the top and 0.75 at the
        // bottom; a width of 0 is placed as if it were 0.5.
        const double y = _bottom ? height() - std::max(w, 0.5) / 2 : std::max(w, 0.5) / 2;
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    void place() {
        auto* host = parentWidget();
        setGeometry(0, _bottom ? host->height() - 1 : 0, host->width(), 1);
        raise();
    }
    bool _bottom;
    std::optional<double> _width;
};

// A thin bar filled from the left by a share held between 0 and 1. The fill colour is fixed when
// the bar is made, while the track behind it is taken from the theme at each paint.
class PercentBar : public QWidget {
public:
    PercentBar(QColor c, double v) : _c(c), _v(std::clamp(v, 0.0, 1.0)) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 2, 2);
        // The clip rounds the track and the fill together, so only the bar's outer ends are round.
        // At 200 pixels wide and a value of 0.25 the fill covers 50 pixels and ends in a straight
        // edge.
        p.setClipPath(clip);
        QColor track = AppTheme::current().hintColor;
        track.setAlphaF(0.15f);
        p.fillRect(rect(), track);
        p.fillRect(QRectF(0, 0, width() * _v, height()), _c);
    }

private:
    QColor _c;
    double _v;
};

} // namespace decorations_impl

using namespace decorations_impl;

// Returns the same view, so the call can wrap an expression. The view owns the overlay, and each
// call adds another line: a top and a bottom line take two calls.
QWidget* divideWidget(const QWidget*, QWidget* view, const DivideOptions& o) {
    if (!o.enable || !view) return view;
    new DividerOverlay(view, o.bottomOrTop, o.width);
    return view;
}

TextStyle buildHintTextStyle(const QWidget*, const HintTextOptions& o) {
    const TextStyle small = AppTheme::current().bodySmall;
    // With no option set the theme's style is returned whole. Once a colour or size is given, the
    // third field is left empty instead of being copied from bodySmall.
    if (!o.color && !o.fontS) return small;
    return TextStyle{o.color.value_or(small.color), o.fontS ? o.fontS : small.size, std::nullopt};
}

// The colour is left invalid on purpose: applyTextStyle then changes the font and keeps the
// widget's palette.
TextStyle buildMoneyBoldText(double textSize) { return TextStyle{QColor(), textSize, 700}; }

void applyTextStyle(QWidget* w, const TextStyle& s) {
    if (!w) return;
    w->setFont(s.font());
    if (s.color.isValid()) {
        QPalette p = w->palette();
        // Labels, text fields and buttons draw their text with different palette roles, so the
        // three are set together and one helper serves them all.
        p.setColor(QPalette::WindowText, s.color);
        p.setColor(QPalette::Text, s.color);
        p.setColor(QPalette::ButtonText, s.color);
        w->setPalette(p);
    }
}

QLabel* buildSheetTitle(const QWidget*, const QString& title) {
    auto* l = new QLabel(title);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("sheetTitle"));
    l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    l->setWordWrap(false);
    AppTheme::watch(l, [l] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(l, t.titleLarge.with(t.bodyMedium.color, std::nullopt, 700));
    });
    return l;
}

QWidget* buildLinearPercentView(const QWidget*, const QColor& color, double value) {
    return new PercentBar(color, value);
}

QAbstractButton* buildFabButton(std::function<void()> onPressed, std::function<void()> onTooltip,
                                const QString& tooltip) {
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("fab"));
    kit::pressOnEnter(b);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setFixedSize(metrics::size::fab, metrics::size::fab);
    b->setIconSize(QSize(metrics::size::iconLarge, metrics::size::iconLarge));
    AppTheme::watch(b, [b] {
        const ThemeData& t = AppTheme::current();
        // The plus glyph at the screen's ratio.
        b->setIcon(QIcon(QPixmap::fromImage(IconSet::render(QStringLiteral("add"), metrics::size::iconLarge,
                                                            t.scheme.onSecondary, b->devicePixelRatioF()))));
        // Each arg() fills the lowest numbered marker left, whatever its place in the text, so the
        // order of the calls must follow the numbers. Half the button's size as the radius makes
        // it a circle.
        b->setStyleSheet(
            QStringLiteral("QToolButton#fab{border-radius:%3px;background:%1;color:%2;font-size:%4px;padding:%5px}"
                           "QToolButton#fab:focus{%6}")
                .arg(t.scheme.secondary.name(), t.scheme.onSecondary.name())
                .arg(metrics::size::fab / 2)
                .arg(metrics::size::iconLarge)
                .arg(metrics::space::m)
                .arg(focusBorderCss(t.scheme.secondary)));
    });
    QObject::connect(b, &QToolButton::clicked, b, [f = std::move(onPressed)] {
        if (f) f();
    });
    if (onTooltip) {
        // Only listens for the tooltip request: returning false lets the button go on to show its
        // tooltip.
        struct TipWatch : QObject {
            std::function<void()> f;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::ToolTip && f) f();
                return false;
            }
        };
        auto* w = new TipWatch;
        w->setParent(b);
        w->f = std::move(onTooltip);
        b->installEventFilter(w);
    }
    return b;
}

// Joins the title, the on or off word and the toggle hint with single spaces, in that order.
QString semanticsSwitchLabel(const QString& title, bool value) {
    return title + QLatin1Char(' ') + (value ? S::of().a11y_switch_on() : S::of().a11y_switch_off()) +
           QLatin1Char(' ') + S::of().a11_double_click_to_toggle();
}

QWidget* buildSemanticsSwitch(const QString& title, bool value, QWidget* row) {
    // The name holds the value passed in now, so it must be set again when the switch changes.
    if (row) row->setAccessibleName(semanticsSwitchLabel(title, value));
    return row;
}

QColor inputBorderColor(const QWidget*, const InputBorderOptions& o) {
    const ThemeData& t = AppTheme::current();
    // An error is tested before focus, so a field with both gets the error colour.
    if (o.isError) return t.scheme.error;
    if (o.isFocus) {
        QColor c = t.scheme.secondary;
        c.setAlphaF(0.6f);
        return c;
    }
    return t.isDark() ? t.hintColor : t.dividerColor;
}

// The fields are outlined, radius, colour and width, as applyInputDecoration reads them: here a
// full frame with 8 px corners and a 1 px line.
InputBorder _buildAccountInputBorder(const QWidget* c, const InputBorderOptions& o) {
    return {true, 8, inputBorderColor(c, o), 1};
}

InputBorder buildPlainInputBorder(const QWidget* c, const InputBorderOptions& o) {
    return {false, 0, inputBorderColor(c, o), 1};
}

InputDecoration buildAccountInputDecoration(const QWidget* c, const QString& label, const QString& hint) {
    InputDecoration d;
    d.label = label;
    d.hint = hint;
    d.enabled = _buildAccountInputBorder(c);
    d.focused = _buildAccountInputBorder(c, {.isFocus = true});
    d.error = _buildAccountInputBorder(c, {.isError = true});
    // Focusing a field in error leaves its border as it was.
    d.focusedError = d.error;
    return d;
}

void applyInputDecoration(QWidget* edit, const InputDecoration& d, bool error) {
    if (!edit) return;
    auto css = [](const InputBorder& b) {
        // The form with alpha is needed because the focus colour is 60% opaque; the plain name
        // would drop that.
        const QString color = b.color.name(QColor::HexArgb);
        if (b.outlined)
            return QStringLiteral("border:%1px solid %2;border-radius:%3px;").arg(b.width).arg(color).arg(b.radius);
        return QStringLiteral("border:none;border-bottom:%1px solid %2;").arg(b.width).arg(color);
    };
    const InputBorder& normal = error ? d.error : d.enabled;
    const InputBorder& focus = error ? d.focusedError : d.focused;
    edit->setToolTip(d.label);
    edit->setAccessibleName(d.label);
    // Set by property name, so the function can take a plain QWidget without casting to an edit
    // class.
    edit->setProperty("placeholderText", d.hint);
    // The focus rule sets only the border; the padding of the first rule still applies, so the
    // text does not shift on focus.
    edit->setStyleSheet(QStringLiteral("QLineEdit{%1padding:%3px;} QLineEdit:focus{%2}")
                            .arg(css(normal), css(focus))
                            .arg(metrics::space::m));
}

bool isDarkTheme(const QWidget*) { return AppTheme::current().isDark(); }

std::optional<QString> colorToHex(const std::optional<QColor>& c) {
    if (!c) return std::nullopt;
    QString s = QString::number(c->rgba(), 16);
    // The digits start with the alpha, which is cut off: opaque red is ffff0000 and gives
    // "ff0000", in lower case and without a '#'.
    if (s.size() == 8) s = s.mid(2);
    return s;
}

std::optional<QColor> hexToColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString s = *text;
    s.remove(QLatin1Char('#'));
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    if (!ok) return std::nullopt; // not all hexadecimal digits
    // Six digits carry no alpha, so full opacity is added: "#FF0000" becomes 0xFFFF0000. Eight
    // digits are read alpha first, so "#80FF0000" is a half-transparent red.
    return s.size() == 6 ? QColor::fromRgba(0xFF000000u | v) : QColor::fromRgba(v);
}
