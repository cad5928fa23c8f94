/*
 * Builds the page's top bar and the small controls that go in it. A toolbar row of leading view,
 * title and actions sits inside a click catcher that fills the bar, and clicks that no control
 * takes end in runTap. buildLeading picks the leading view and relayout then assembles the row
 * around it, so they must run in that order. The row is assembled again when the actions, the
 * centring or the implied back arrow change. Colours are read from the theme at paint, so a theme
 * change needs little more than a repaint.
 */
#include "ui/widget/appbar/zv_app_bar.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/metrics.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/list/row_painter.h"
#include "utils/log_categories.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QHBoxLayout>

namespace zv_app_bar_impl {
constexpr int kTapArea = 40;
constexpr int kEdge = 16;       // between the window's edge and a title without leading view
constexpr int kLeadingEdge = 8; // between the edge and the leading view
constexpr int kActionsEdge = 4;
constexpr int kTextPadding = 8;
constexpr int kRing = 2;

// A hairline's height: half a logical pixel, never less than one device pixel.
double lineHeight(const QPaintDevice* d) {
    // Without a device the ratio counts as 1. Ratio 1 gives a height of 1, ratio 1.5 about 0.67,
    // and ratios 2 and 3 both give 0.5.
    const double dpr = d ? d->devicePixelRatioF() : 1.0;
    return std::max(0.5, 1.0 / dpr);
}

// The page the widget sits on: the widget right below its navigator, else its window.
QWidget* pageOf(QWidget* w) {
    // last trails p by one step up the parent chain, so when p reaches the navigator, last is the
    // widget directly below it.
    QWidget* last = w;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<Navigator*>(p)) return last;
        last = p;
    }
    return w ? w->window() : nullptr;
}
} // namespace zv_app_bar_impl

ZVBarIconButton::ZVBarIconButton(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("barIconButton"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(zv_app_bar_impl::kTapArea, zv_app_bar_impl::kTapArea);
    setToolTip(_o.tooltip);
    setAccessibleName(_o.tooltip);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap();
    });
    // The colour is not cached, so a repaint is enough to pick up the new theme.
    AppTheme::watch(this, [this] { update(); });
}

QColor ZVBarIconButton::shownColor() const {
    const ThemeData& t = AppTheme::current();
    return _o.color ? _o.color(t) : t.appBarForeground;
}

void ZVBarIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = shownColor();
    if (isDown() || underMouse()) {
        QColor wash = c;
        // The wash is the control's own colour, at 16% while pressed and 8% while hovered.
        wash.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // Centres the icon in the tap area: a 24 px icon in 40 px leaves 8 px on each side.
    const QRectF box(QPointF((width() - _o.size) / 2.0, (height() - _o.size) / 2.0), QSizeF(_o.size, _o.size));
    if (!_o.glyph.isEmpty()) {
        IconSet::paint(p, box, _o.glyph, c);
    } else {
        const double dpr = devicePixelRatioF();
        // The picture is rendered in device pixels and drawn into the logical box, which keeps it
        // sharp: size 24 at ratio 1.5 gives 36 pixels.
        const QSize px(qRound(_o.size * dpr), qRound(_o.size * dpr));
        QImage img = IconSet::renderAsset(_o.asset, px, c);
        // A null image means the asset could not be rendered; a fallback picture in the hint
        // colour then takes its place.
        if (img.isNull()) {
            IconSet::warnUnmapped(_o.asset);
            img = IconSet::fallback(px, AppTheme::current().hintColor);
        }
        p.drawImage(box, img);
    }
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), width() / 2.0 - 1, {.width = zv_app_bar_impl::kRing});
}

// The style function is called without a check by the size hint and the painting, so it must not
// be empty.
ZVBarTextButton::ZVBarTextButton(const QString& text, std::function<TextStyle(const ThemeData&)> style,
                                 std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), _style(std::move(style)) {
    setObjectName(QStringLiteral("barTextButton"));
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [f = std::move(onTap)] {
        if (f) f();
    });
    AppTheme::watch(this, [this] {
        setFont(shownStyle().font());
        // A new font changes the text width and with it the size hint, so the layout has to ask
        // again.
        updateGeometry();
        update();
    });
}

QSize ZVBarTextButton::sizeHint() const {
    const QFontMetrics fm(shownStyle().font());
    // Short labels still get a 48 px wide target: text 20 px wide needs 36 with its padding and
    // gets 48, while text 60 px wide gets 76.
    return {std::max(fm.horizontalAdvance(text()) + 2 * zv_app_bar_impl::kTextPadding, 48), zv_app_bar_impl::kTapArea};
}

void ZVBarTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle s = shownStyle();
    if (isDown() || underMouse()) {
        QColor wash = s.color;
        wash.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::s, metrics::radius::s);
    }
    p.setFont(s.font());
    p.setPen(s.color);
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s, {.width = zv_app_bar_impl::kRing});
}

ZVClickableAppBar::ZVClickableAppBar(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("clickableAppBar"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (_o.appBar) l->addWidget(_o.appBar);
}

QSize ZVClickableAppBar::sizeHint() const { return {_o.appBar ? _o.appBar->sizeHint().width() : 0, ZVAppBar::kHeight}; }

// Accepting the press is what makes Qt send the matching release here. Without a callback the
// press is ignored and passes on to the parent widget.
void ZVClickableAppBar::mousePressEvent(QMouseEvent* e) { e->setAccepted(bool(_o.onTap)); }

void ZVClickableAppBar::mouseReleaseEvent(QMouseEvent* e) {
    // Only the left button counts, and dragging off the bar before letting go cancels the click.
    if (_o.onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _o.onTap();
}

ZVAppBar::ZVAppBar(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _toolbar = new QWidget;
    _toolbar->setObjectName(QStringLiteral("appBarToolbar"));
    _row = new QHBoxLayout(_toolbar);
    _row->setSpacing(0);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The callback goes through runTap, which reads the options at click time, so a later setOnTap
    // takes effect without rewiring.
    _clickable = new ZVClickableAppBar({.onTap = [this] { runTap(); }, .appBar = _toolbar});
    outer->addWidget(_clickable);

    if (_o.titleWidget) {
        _title = _o.titleWidget;
    } else {
        if (!_o.title) qCWarning(lcUi) << "app bar without a title or title view";
        _titleLabel = new ElidedLabel(_o.title.value_or(QString()));
        _titleLabel->setObjectName(QStringLiteral("appBarTitle"));
        // With an ignored width hint a long title neither widens the bar nor pushes the actions
        // away; the label gets whatever room is left.
        _titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _title = _titleLabel;
    }
    _actions = new QWidget;
    _actions->setObjectName(QStringLiteral("appBarActions"));
    auto* al = new QHBoxLayout(_actions);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);
    for (QWidget* a : _o.actions)
        al->addWidget(a, 0, Qt::AlignVCenter);
    // The row, the title and the actions holder must exist by now, because relayout uses all
    // three.
    buildLeading();
    relayout();
    AppTheme::watch(this, [this] {
        if (_titleLabel) {
            const ThemeData& t = AppTheme::current();
            applyTextStyle(_titleLabel, t.appBarTitle);
        }
        update();
    });
}

// Picks the leading view by priority: close icon, the caller's own view, then the implied back
// arrow. It may run again later, so it first drops what an earlier run made.
void ZVAppBar::buildLeading() {
    // Only a button made here is deleted; the caller's own leading view is kept for reuse.
    if (_leading && _leading != _o.leading) _leading->deleteLater();
    _leading = nullptr;
    _impliedBack = false;
    // The navigator is looked up at the click, not now, since the bar may not sit in one yet.
    const auto closeMine = [this] {
        if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
    };
    const auto iconColor = [c = _o.iconColor](const ThemeData& t) { return c.value_or(t.appBarForeground); };
    if (_o.closeIcon) {
        auto* b = new ZVBarIconButton(
            {.glyph = *_o.closeIcon, .color = iconColor, .tooltip = S::of().common_close(), .onTap = closeMine});
        b->setObjectName(QStringLiteral("appBarClose"));
        _leading = b;
        // The close icon displaces the caller's view, which is still adopted so that it is deleted
        // with the bar, and hidden so that it does not show over it.
        if (_o.leading) {
            _o.leading->setParent(this);
            _o.leading->hide();
        }
    } else if (_o.leading) {
        _leading = _o.leading;
    } else if (_o.automaticallyImplyLeading) {
        Navigator* nav = Navigator::of(this);
        // A route of 0 counts as no page to close, so no arrow is made. A bar built before it is
        // placed in a navigator ends up here too, and the show event tries again.
        if (nav && nav->routeOf(this) != 0) {
            auto* b = new ZVBarIconButton({.glyph = QStringLiteral("arrow_back"),
                                           .color = iconColor,
                                           .tooltip = S::of().a11y_back(),
                                           .onTap = closeMine});
            b->setObjectName(QStringLiteral("appBarBack"));
            _leading = b;
            _impliedBack = true;
        }
    }
}

// Rebuilds the row from scratch out of the current views. It can be repeated freely, because the
// widgets outlive the layout items that are thrown away.
void ZVAppBar::relayout() {
    while (_row->count())
        delete _row->takeAt(0);
    _row->setContentsMargins(_leading ? zv_app_bar_impl::kLeadingEdge : zv_app_bar_impl::kEdge, 0,
                             zv_app_bar_impl::kActionsEdge, 0);
    if (_leading) {
        _row->addWidget(_leading, 0, Qt::AlignVCenter);
        // Shown only after addWidget has given it a parent; a widget shown without one would open
        // as a window of its own.
        _leading->show();
    }
    // A title view keeps its own width; centred, it sits in the middle of the room between the
    // leading view and the actions, as a centred text title does.
    const bool centreView = !_titleLabel && _o.centerTitle;
    // A centred title sits over the middle of the bar: the lighter side gets the difference
    // between the leading view and the actions, given up first when the bar is short of room.
    int balance = 0;
    if (_o.centerTitle) {
        const QMargins m = _row->contentsMargins();
        // A minimum size larger than the hint counts, since the layout will not go below it.
        auto widthOf = [](const QWidget* w) { return w->sizeHint().expandedTo(w->minimumSize()).width(); };
        const int left = m.left() + (_leading ? widthOf(_leading) : 0);
        const int right = m.right() + (_o.actions.isEmpty() ? 0 : widthOf(_actions));
        // With a 40 px leading button and no actions, left is 8 + 40 = 48 and right is 4, so a 44
        // px spacer goes after the title. With 80 px of actions, right is 84 and the result of -36
        // puts a 36 px spacer before it.
        balance = left - right;
    }
    if (balance < 0) _row->addSpacerItem(new QSpacerItem(-balance, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    _row->addWidget(_title, 1, centreView ? Qt::AlignCenter : Qt::AlignVCenter);
    // The label fills the whole stretch, so its text must be aligned inside it; aligning the
    // layout cell alone would not centre it.
    if (_titleLabel) _titleLabel->setAlignment((_o.centerTitle ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    if (balance > 0) _row->addSpacerItem(new QSpacerItem(balance, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    _row->addWidget(_actions, 0, Qt::AlignVCenter);
    // Adds 12 to the 4 px margin, so that a bar without actions ends 16 px from the edge, like the
    // side where a title starts. A centred title is left out, as the extra space would push it off
    // the middle.
    if (!_o.centerTitle && _o.actions.isEmpty())
        _row->addSpacing(zv_app_bar_impl::kEdge - zv_app_bar_impl::kActionsEdge);
}

void ZVAppBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Whether the page can be popped is known once it sits in its navigator.
    if (!_o.leading && !_o.closeIcon && _o.automaticallyImplyLeading) {
        Navigator* nav = Navigator::of(this);
        const bool canPop = nav && nav->routeOf(this) != 0;
        // Rebuilds only when the answer differs from the arrow now present, so repeated shows cost
        // nothing. It works both ways: an arrow is also removed once the page has no route.
        if (canPop != _impliedBack) {
            buildLeading();
            relayout();
        }
    }
}

// With a custom title view the text is only stored and nothing on screen changes.
void ZVAppBar::setTitle(const QString& title) {
    _o.title = title;
    if (_titleLabel) _titleLabel->setFullText(title);
}

void ZVAppBar::setCenterTitle(bool centre) {
    if (_o.centerTitle == centre) return;
    _o.centerTitle = centre;
    relayout();
}

// Replaces the actions. A widget found in both the old and the new list is reused; old ones that
// are missing from the new list are deleted.
void ZVAppBar::setActions(QList<QWidget*> actions) {
    // The cast relies on the constructor having given the actions holder a QHBoxLayout.
    auto* al = static_cast<QHBoxLayout*>(_actions->layout());
    // Must run before the new list is stored, while the old one is still known. Deferred deletion
    // lets an action replace itself from its own click handler.
    for (QWidget* a : _o.actions)
        if (!actions.contains(a)) a->deleteLater();
    while (al->count())
        delete al->takeAt(0);
    _o.actions = std::move(actions);
    for (QWidget* a : _o.actions)
        al->addWidget(a, 0, Qt::AlignVCenter);
    // The width of the actions feeds the centring balance, and an empty list changes the space at
    // the end.
    relayout();
}

void ZVAppBar::setOnTap(std::function<void()> onTap) { _o.onTap = std::move(onTap); }

void ZVAppBar::runTap() {
    if (_o.tapScrollToTop) {
        QWidget* page = zv_app_bar_impl::pageOf(this);
        // The search covers the whole page at any depth. A scroll area with the primary name comes
        // first, and the first one found of any name is the substitute.
        QAbstractScrollArea* area =
            page ? page->findChild<QAbstractScrollArea*>(QString::fromLatin1(kPrimaryScrollName)) : nullptr;
        if (!area && page) area = page->findChild<QAbstractScrollArea*>();
        commonScrollToTop(area);
    }
    // Runs whether or not the bar scrolls, and after the scroll was requested.
    if (_o.onTap) _o.onTap();
}

bool ZVAppBar::showsDivider() const { return _o.withDivider && !AppTheme::current().isDark(); }

QColor ZVAppBar::shownBackground() const { return _o.backgroundColor.value_or(AppTheme::current().appBarBackground); }

QSize ZVAppBar::sizeHint() const { return {_toolbar->sizeHint().width(), kHeight}; }

// A width of 0 lets a page get narrower than its title and actions would like.
QSize ZVAppBar::minimumSizeHint() const { return {0, kHeight}; }

void ZVAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), shownBackground());
    if (showsDivider()) {
        const double h = zv_app_bar_impl::lineHeight(this);
        // Drawn over the background along the bottom edge: at ratio 2 it covers 55.5 to 56, one
        // device pixel.
        p.fillRect(QRectF(0, height() - h, width(), h), AppTheme::current().dividerColor);
    }
}

QWidget* ZVAppBar::buildSimpleBarAction(const QWidget*, std::function<void()> onTap, const BarActionOptions& o) {
    const bool high = o.highLight;
    // The callbacks hold copies of the options because they run at later paints, long after this
    // call has returned.
    const auto base = [high](const ThemeData& t) {
        return high ? t.appBarToolbarText.with(t.scheme.secondary) : t.appBarToolbarText;
    };
    // An explicit icon colour beats the highlight; otherwise an icon takes the colour a text
    // action would have.
    const auto iconColor = [base, c = o.iconColor](const ThemeData& t) { return c.value_or(base(t).color); };
    if (o.icon || o.iconAsset) {
        ZVBarIconButton::Options io;
        if (o.icon)
            io.glyph = *o.icon;
        else
            io.asset = *o.iconAsset;
        io.color = iconColor;
        io.tooltip = o.tooltips.value_or(QString());
        io.onTap = std::move(onTap);
        return new ZVBarIconButton(std::move(io));
    }
    if (!o.title) qCWarning(lcUi) << "bar action without icon, picture or title";
    // A given text style replaces the base style whole, so highLight then has no effect on the
    // text.
    const auto style = [base, s = o.titleTextStyle](const ThemeData& t) { return s.value_or(base(t)); };
    return new ZVBarTextButton(o.title.value_or(QString()), style, std::move(onTap));
}

namespace zv_app_bar_impl {
// A stand-alone divider for places outside the bar. The widget is 1 px high because widget sizes
// are whole numbers, and the line fills only its upper part when the screen can show a thinner
// one.
class BottomLine : public QWidget {
public:
    BottomLine() {
        setObjectName(QStringLiteral("appBarBottomLine"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, width(), lineHeight(this)), AppTheme::current().dividerColor);
    }
};
} // namespace zv_app_bar_impl

QWidget* buildAppBarBottomLine(const QWidget*) { return new zv_app_bar_impl::BottomLine; }
