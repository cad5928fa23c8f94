/*
 * Builds the parts a sheet is put together from: the title row with its actions, the close button,
 * confirm and pill buttons, images and coloured option cards. A simple header runs from
 * buildSimpleSheetHeaderWidget through SheetTitleWidget to buildListSheetActionButton, which makes
 * a button or passes a ready view through. Style sheets are written inside AppTheme::watch
 * callbacks, so their colours are read again when the callback runs, while the close button reads
 * the theme as it paints. Closing goes through closeSheetOf, which finds the Navigator from a
 * widget inside the sheet. New widgets mostly come back without a parent, so the caller must place
 * them.
 */
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/theme/metrics.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/base/press_on_enter.h"
#include "ui/icons/icon_view.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace sheet_parts_impl {

// Red, green and blue are written as 0 to 255 but alpha as a fraction from 0 to 1, so opaque red
// becomes rgba(255,0,0,1).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The icon drawn in one colour.
QPixmap tinted(const QIcon& icon, const QColor& color, int size) {
    QPixmap pm = icon.pixmap(size, size);
    // A null pixmap cannot be painted on, and an invalid colour means no tint: the icon then keeps
    // its own colours.
    if (pm.isNull() || !color.isValid()) return pm;
    QPainter p(&pm);
    // SourceIn takes the colour of the fill but is limited by the alpha already in the pixmap, so
    // the icon's shape is coloured and its clear background stays clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    return pm;
}

} // namespace sheet_parts_impl

using namespace sheet_parts_impl;

// Returns false when the widget has no Navigator, else the result of closeRouteOf, so the close
// must not be taken for granted.
bool closeSheetOf(const QWidget* w) {
    Navigator* nav = Navigator::of(w);
    return nav && nav->closeRouteOf(w);
}

QWidget* buildListSheetActionButton(const ActionItem& a) {
    // A ready view wins over every other field: its text, icon and onPressed are not looked at, so
    // the view has to handle its own clicks.
    if (a.view) return a.view;
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("sheetAction"));
    kit::pressOnEnter(b);
    b->setCursor(Qt::PointingHandCursor);
    const bool hasText = a.text.has_value();
    const bool hasIcon = a.icon.has_value();
    if (hasText) b->setText(*a.text);
    if (hasIcon) {
        b->setIcon(*a.icon);
        b->setIconSize(QSize(20, 20));
    }
    if (hasText && hasIcon)
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    else if (hasIcon)
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool button draws its icon before the text in layout direction, so turning this one button
    // right to left puts the icon after the text.
    if (hasText && hasIcon && a.iconAfterText) b->setLayoutDirection(Qt::RightToLeft);
    // The label is skipped only when text and icon are both there; a button with text alone takes
    // it as its accessible name in place of the text.
    if (a.semanticLabel && (!hasText || !hasIcon)) b->setAccessibleName(*a.semanticLabel);
    if (a.semanticLabel && hasIcon && !hasText) b->setToolTip(*a.semanticLabel);
    if (hasIcon && !hasText)
        b->setMinimumSize(48, 36);
    else
        b->setMinimumSize(64, 32);
    // The callback runs again after this call has returned, when the reference may no longer be
    // valid, so it keeps its own copy of the action.
    const ActionItem copy = a;
    AppTheme::watch(b, [b, copy] {
        const ThemeData& t = AppTheme::current();
        const QColor fg = copy.highlighted ? t.scheme.secondary : t.bodyMedium.color;
        // Bold goes to text alone and to text that follows its icon; with iconAfterText and an
        // icon the weight stays that of the chosen style, and an icon without text is not
        // affected.
        const bool bold = copy.text && (!copy.icon || !copy.iconAfterText);
        // The action's own textStyle counts only when there is no icon, and only its font is used:
        // the colour still comes from fg above.
        QFont f = (copy.textStyle && !copy.icon ? *copy.textStyle : t.bodyMedium).font();
        if (bold) f.setWeight(QFont::Bold);
        b->setFont(f);
        const QString border =
            copy.noBorder ? QStringLiteral("none") : QStringLiteral("1px solid %1").arg(css(t.dividerColor));
        // Each arg call fills the lowest numbered markers still open, so the calls must stay in
        // the order of %1 to %5.
        b->setStyleSheet(
            QStringLiteral(
                "QToolButton#sheetAction{color:%1;border:%2;border-radius:%3px;padding:0 %4px;background:transparent;}"
                "QToolButton#sheetAction:focus{%5}")
                .arg(css(fg), border)
                .arg(metrics::radius::m)
                .arg(metrics::space::s)
                .arg(focusBorderCss(t.cardColor)));
    });
    // An empty std::function throws when called, so a button without a handler is left
    // unconnected.
    if (a.onPressed) QObject::connect(b, &QToolButton::clicked, b, [f = a.onPressed] { f(); });
    return b;
}

// Fills a column with the title and subtitle and puts the action buttons to its side. A given
// titleWidget replaces the title label, and then titleLabel() stays null; subTitleLabel() and
// actionRow() are likewise null when their option is missing, so callers must check them.
SheetTitleWidget::SheetTitleWidget(Options o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sheetTitleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    row->setSpacing(metrics::space::m);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    if (o.titleWidget) {
        col->addWidget(o.titleWidget);
    } else {
        _title = new QLabel(o.title);
        // Titles can hold any text, and plain format shows characters such as < as they are
        // instead of reading them as markup.
        _title->setTextFormat(Qt::PlainText);
        _title->setObjectName(QStringLiteral("sheetTitle"));
        col->addWidget(_title);
    }
    if (o.subTitle) {
        _sub = new QLabel(*o.subTitle);
        _sub->setTextFormat(Qt::PlainText);
        _sub->setObjectName(QStringLiteral("sheetSubTitle"));
        _sub->setWordWrap(true);
        col->addWidget(_sub);
    }
    // The stretch of 1 gives spare width to the text column, which keeps the actions at the far
    // end at their own size.
    row->addLayout(col, 1);
    if (!o.actions.isEmpty()) {
        _actions = new QWidget;
        _actions->setObjectName(QStringLiteral("sheetActions"));
        auto* ar = new QHBoxLayout(_actions);
        ar->setContentsMargins(0, 0, 0, 0);
        ar->setSpacing(metrics::space::m);
        for (const auto& a : o.actions)
            ar->addWidget(buildListSheetActionButton(a));
        row->addWidget(_actions);
    }
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        // Either label may be absent, the title because of a titleWidget and the subtitle because
        // none was given.
        if (_title) applyTextStyle(_title, t.bodyMedium.with(std::nullopt, 18, 600));
        if (_sub) applyTextStyle(_sub, t.bodySmall);
    });
    divideWidget(this, this);
}

BottomSheetCloseButton::BottomSheetCloseButton(std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("sheetClose"));
    setFixedSize(28, 28);
    setToolTip(S::of().common_close());
    setAccessibleName(S::of().common_close());
    // A given onTap replaces the closing rather than adding to it, so a handler that wants the
    // sheet gone has to close it itself.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
        else
            closeSheetOf(this);
    });
    // The colours are read in paintEvent, so a repaint is enough to follow the theme.
    AppTheme::watch(this, [this] { update(); });
}

void BottomSheetCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(t.canvasColor);
    p.drawEllipse(rect());
    p.setPen(QPen(t.hintColor, 1.8, Qt::SolidLine, Qt::RoundCap));
    // An inset of 9 on each side of the 28 px button leaves a 10 by 10 square, whose two diagonals
    // are the cross.
    const QRectF x = QRectF(rect()).adjusted(9, 9, -9, -9);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    if (hasFocus()) rowpaint::focusRingEllipse(p, QRectF(rect()), {.on = t.canvasColor});
}

// The close button goes last, after the optional action. It is handed over as a ready view, so it
// gets no border or text styling from the action button code, and with no onTap it closes the
// sheet it ends up in.
QWidget* buildSimpleSheetHeaderWidget(const QString& title, const std::optional<QString>& subTitle,
                                      std::optional<ActionItem> action) {
    QList<ActionItem> actions;
    if (action) actions << *action;
    ActionItem close;
    close.view = new BottomSheetCloseButton;
    actions << close;
    return new SheetTitleWidget({title, subTitle, nullptr, actions});
}

QPushButton* buildSimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onPressed,
                                                 std::optional<QColor> color) {
    std::function<QColor()> colorOf;
    // The fixed colour is wrapped in a function so that both overloads share one body; without a
    // colour the function stays empty and the theme's fill is used. Passing a std::function is
    // also what selects the other overload here.
    if (color) colorOf = [c = *color] { return c; };
    return buildSimpleSheetConfirmButtonWidget(text, std::move(onPressed), std::move(colorOf));
}

QPushButton* buildSimpleSheetConfirmButtonWidget(const QString& text, std::function<void()> onPressed,
                                                 std::function<QColor()> colorOf, std::function<QColor()> textColorOf) {
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("sheetConfirm"));
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    // The colour functions are kept and called inside the callback, not once up front, so they can
    // answer differently after a theme change.
    AppTheme::watch(b, [b, colorOf, textColorOf] {
        const ThemeData& t = AppTheme::current();
        // The caller's function comes first, then the theme's raised button fill, then the
        // secondary colour; the text colour below falls back in the same way, ending at OnAccent.
        const QColor bg = colorOf ? colorOf() : t.raisedButtonFill.value_or(t.scheme.secondary);
        const QColor fg =
            textColorOf ? textColorOf() : t.raisedButtonText.value_or(AppTheme::color(ColorRole::OnAccent));
        // The side margin belongs to the style sheet, so the button can span the full width of its
        // layout while its background is drawn inset.
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton#sheetConfirm{background:%1;color:%2;border:none;border-radius:%3px;margin:0 %4px;}"
                "QPushButton#sheetConfirm:focus{%5}")
                .arg(css(bg), css(fg))
                .arg(metrics::radius::m)
                .arg(metrics::space::l)
                .arg(focusBorderCss(bg)));
    });
    if (onPressed) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onPressed)] { f(); });
    return b;
}

namespace sheet_parts_impl {

// An option card with an optional leading image or icon, a title, a subtitle, a check and an
// arrow. The widget is larger than the card it shows: the outer gap is part of the widget, so the
// focus ring, the layout margins and the painted background each include it and must be changed
// together.
class ColoredOption : public PressableWidget {
public:
    explicit ColoredOption(SheetOptionColoredItemOptions o) : _o(std::move(o)) {
        setObjectName(QStringLiteral("coloredOption"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setAccessibleName(_o.title);
        setPressable(bool(_o.onTap));
        // The ring has the same radius and insets as the background in paintEvent, so it follows
        // the card and not the widget's edge.
        setRing({.radius = 12, .inset = QMarginsF(16, 16, 16, _o.bottomMargin ? 16 : 0)});
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_o.onTap) _o.onTap();
        });
        auto* row = new QHBoxLayout(this);
        // Each margin is the 16 px gap outside the card plus 16 px of padding inside it. Without
        // bottomMargin the lower gap is 0 and the total there is 16 instead of 32, which lets
        // stacked cards be spaced by the top gap of the next one.
        row->setContentsMargins(16 + 16, 16 + 16, 16 + 16, 16 + (_o.bottomMargin ? 16 : 0));
        row->setSpacing(metrics::space::m);
        // An image address takes precedence over an icon; with neither, the text starts at the
        // left padding.
        if (!_o.imageUrl.isEmpty()) {
            QWidget* lead = buildSheetImage(_o.imageUrl, 32);
            lead->setObjectName(QStringLiteral("optionLeading"));
            row->addWidget(lead);
        } else if (_o.icon) {
            auto* lead = new QLabel;
            lead->setObjectName(QStringLiteral("optionLeading"));
            // The 24 px icon is centred in a box of 32, the size of the image above, so titles
            // line up whichever of the two a card has.
            lead->setFixedSize(32, 32);
            lead->setAlignment(Qt::AlignCenter);
            lead->setPixmap(tinted(*_o.icon, _o.color, 24));
            row->addWidget(lead);
        }
        auto* col = new QVBoxLayout;
        auto* title = new QLabel(_o.title);
        title->setTextFormat(Qt::PlainText);
        applyTextStyle(title, TextStyle{_o.color, 15, 700});
        col->addWidget(title);
        if (!_o.subtitle.isEmpty()) {
            auto* sub = new QLabel(_o.subtitle);
            sub->setTextFormat(Qt::PlainText);
            sub->setWordWrap(true);
            // The subtitle's style may come from the caller, but its colour is replaced by the
            // card's colour either way.
            applyTextStyle(sub, _o.subtitleStyle.value_or(AppTheme::current().bodySmall).with(_o.color));
            col->addWidget(sub);
        }
        row->addLayout(col, 1);
        if (_o.selected) {
            auto* check =
                new IconView({.glyph = QStringLiteral("check_circle"), .size = metrics::size::icon, .color = _o.color});
            check->setObjectName(QStringLiteral("optionSelected"));
            row->addWidget(check, 0, Qt::AlignVCenter);
        }
        if (_o.showArrow) {
            auto* arrow = new ArrowIndicatorRightWidget({.color = _o.color});
            arrow->setObjectName(QStringLiteral("optionArrow"));
            row->addWidget(arrow, 0, Qt::AlignVCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor bg = _o.color;
        // The background is the card's own colour at a tenth of its opacity, under text and icons
        // in the full colour.
        bg.setAlphaF(0.1f);
        const QRectF r = QRectF(rect()).adjusted(16, 16, -16, _o.bottomMargin ? -16 : 0);
        BoxDecoration{bg, std::nullopt, {12, 12, 12, 12}}.paint(p, r);
        paintFocusRing(p);
    }

private:
    SheetOptionColoredItemOptions _o;
};

class PanelWrapper : public QWidget {
public:
    explicit PanelWrapper(QWidget* child) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 0);
        setGraphicsEffect(shadow);
        AppTheme::watch(this, [this, shadow] {
            QColor c = AppTheme::current().hintColor;
            c.setAlphaF(0.25f);
            shadow->setColor(c);
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        BoxDecoration{AppTheme::current().cardColor, std::nullopt, {12, 12, 0, 0}}.paint(p, rect());
    }
};

} // namespace sheet_parts_impl

using namespace sheet_parts_impl;

QWidget* buildSheetOptionColoredItemWidget(const SheetOptionColoredItemOptions& o) { return new ColoredOption(o); }

QWidget* buildSheetImage(const QString& imageUrl, int size) {
    auto* w = new NetworkImageWrapper({.url = imageUrl, .width = double(size), .height = double(size)});
    w->setObjectName(QStringLiteral("sheetImage"));
    // The address is kept as a property too, so it can be read back through a plain QWidget
    // pointer.
    w->setProperty("imageUrl", imageUrl);
    return w;
}

QPushButton* buildSheetBtn(const QString& text, std::function<void()> onTap, bool plain) {
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("sheetBtn"));
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    // A plain button takes its own fill and the normal text colour, any other the primary colour
    // with on-accent text.
    AppTheme::watch(b, [b, plain] {
        const bool dark = AppTheme::current().isDark();
        const QColor bg = plain ? colorOf(ColorRole::PlainButton, dark) : Base::getPrimaryColor(b);
        const QColor fg = plain ? Base::getTextColor(b) : colorOf(ColorRole::OnAccent, dark);
        // Corner radius and side padding are both half of pillButton, so the ends are round at
        // that height and the text starts past the curve. The arg calls must keep the order of the
        // markers.
        b->setStyleSheet(QStringLiteral("QPushButton#sheetBtn{background:%1;color:%2;border:none;border-radius:%3px;"
                                        "padding:%4px %5px;font-size:%6px;font-weight:500;}"
                                        "QPushButton#sheetBtn:focus{%7}")
                             .arg(css(bg), css(fg))
                             .arg(metrics::size::pillButton / 2)
                             .arg(metrics::space::xsPlus)
                             .arg(metrics::size::pillButton / 2)
                             .arg(metrics::font::title)
                             .arg(focusBorderCss(bg)));
    });
    // Without a handler nothing is connected, as calling an empty std::function would throw.
    if (onTap) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onTap)] { f(); });
    return b;
}
