/*
 * Lays out checkable pill segments in a row over a rounded track and paints both from the current
 * theme. A click runs the owner's callback with the segment's index and leaves the checked state
 * alone, since a segment's own toggle does nothing; setSelectedIndex moves the selection. The
 * parent paints the track first, and the segments lie on it inside its padding.
 */
#include "ui/widget/switch_button.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace switch_button_impl {
constexpr int kPadH = metrics::space::l;
constexpr int kPadV = metrics::space::xs;
constexpr int kTrackPad = metrics::space::xs;
constexpr double kRadius = 32;

QFont segmentFont() { return AppTheme::current().bodySmall.font(); }
} // namespace switch_button_impl

SwitchButtonSegment::SwitchButtonSegment(const QString& text, QWidget* parent) : PressableWidget(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    AppTheme::watch(this, [this] {
        // sizeHint measures with font(), so the new font has to be in place before the layout is
        // told to ask again.
        setFont(switch_button_impl::segmentFont());
        updateGeometry();
        update();
    });
}

QSize SwitchButtonSegment::sizeHint() const {
    using namespace switch_button_impl;
    const QFontMetrics fm(font());
    // A text of two lines is as wide as its longer line.
    const QSize t =
        text().contains(QLatin1Char('\n')) ? fm.size(0, text()) : QSize(fm.horizontalAdvance(text()), fm.height());
    return {t.width() + 2 * kPadH, t.height() + 2 * kPadV};
}

void SwitchButtonSegment::paintEvent(QPaintEvent*) {
    using namespace switch_button_impl;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = std::min(kRadius, r.height() / 2);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.cardColor);
        p.drawRoundedRect(r, radius, radius);
    }
    // The press tint goes on after the checked fill and at 15% opacity, so a pressed segment still
    // shows whether it is selected.
    if (isDown()) {
        QColor ink = t.hintColor;
        ink.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(r, radius, radius);
    }
    p.setPen(isChecked() ? t.bodyLarge.color : t.titleSmall.color);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
    if (hasFocus()) rowpaint::focusRing(p, r, radius - 1);
}

SwitchButtonBase::SwitchButtonBase(const QStringList& texts, int selectedIndex, std::function<void(int)> onTap,
                                   QWidget* parent)
    : QWidget(parent), _selected(selectedIndex), _onTap(std::move(onTap)) {
    using namespace switch_button_impl;
    setObjectName(QStringLiteral("switchButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    // Without texts the margins are zero as well, so an empty selector asks for no room;
    // paintEvent then draws no track.
    row->setContentsMargins(texts.isEmpty() ? QMargins() : QMargins(kTrackPad, kTrackPad, kTrackPad, kTrackPad));
    for (int i = 0; i < texts.size(); ++i) {
        auto* s = new SwitchButtonSegment(texts[i]);
        // An index outside the texts, such as -1, leaves every segment unchecked.
        s->setChecked(i == _selected);
        connect(s, &QAbstractButton::clicked, this, [this, i] {
            if (_onTap) _onTap(i);
        });
        row->addWidget(s);
        _segments << s;
    }
    AppTheme::watch(this, [this] { update(); });
}

// Moves the selection without running onTap, because setChecked emits toggled and not clicked; the
// page can therefore call this from inside its own callback. An index that matches no segment
// unchecks them all, yet selectedIndex still returns it.
void SwitchButtonBase::setSelectedIndex(int index) {
    _selected = index;
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setChecked(i == index);
}

void SwitchButtonBase::paintEvent(QPaintEvent*) {
    if (_segments.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::current().canvasColor);
    // A track 40 px high gets a radius of 20; the fixed 32 takes over above 64 px.
    const double radius = std::min(switch_button_impl::kRadius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}
