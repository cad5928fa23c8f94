/*
 * Paints a PIN entry as four marks in a row and offers a pad of ten digit buttons beside a helper
 * that builds an icon view from an icon name. A click on a button and a digit typed while the pad
 * has the focus both end in the same callback, one character at a time. Neither widget keeps the
 * digits or knows of the other, so the code that owns them has to count the digits and pass the
 * count to setFilled. Colours are read from the current theme at each paint, so a theme change
 * needs only a repaint.
 */
#include "ui/parts/auth/pin_code_panel.h"

#include <QtGui/QKeyEvent>

#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace pin_code_panel_impl {

// A digit of the pad: the digit in the hint colour, a divider-coloured wash while pressed.
class PinKey : public PressableWidget {
public:
    explicit PinKey(const QString& digit) { setText(digit); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::current().dividerColor);
            p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
        }
        paintText(p, rect(), text(), kDigit, Qt::AlignCenter);
    }

private:
    static constexpr TextFormat kDigit = textformat::headline.withWeight(400).in(TextColor::Hint);
};

} // namespace pin_code_panel_impl

AuthCodeMarks::AuthCodeMarks(Options o, QWidget* parent) : QWidget(parent), _o(o) {
    setObjectName(QStringLiteral("authCodeMarks"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AppTheme::watch(this, [this] { update(); });
}

void AuthCodeMarks::setFilled(int filled) {
    // Clamped to the four marks that exist: 5 fills 4 and -1 fills none.
    filled = std::clamp(filled, 0, 4);
    if (filled == _filled) return;
    _filled = filled;
    update();
}

// Four boxes and the three gaps between them: with the defaults 4 * 20 + 3 * 16 = 128 wide and 20
// high.
QSize AuthCodeMarks::sizeHint() const { return {4 * _o.size + 3 * _o.spacing, _o.size}; }

void AuthCodeMarks::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    const int x0 = (width() - sizeHint().width()) / 2;
    const int y0 = (height() - _o.size) / 2;
    for (int i = 0; i < 4; ++i) {
        const QRectF box(x0 + i * (_o.size + _o.spacing), y0, _o.size, _o.size);
        if (i < _filled) {
            if (_o.check) {
                IconSet::paint(p, box, QStringLiteral("check_circle"), t.scheme.secondary);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(t.bodyMedium.color);
                // The dot has the same 2 px inset as the hollow ring, so a 20 px box holds a 16 px
                // circle either way and a mark does not change size when it fills.
                p.drawEllipse(box.adjusted(2, 2, -2, -2));
            }
            continue;
        }
        QColor ring = _o.check ? t.hintColor : t.hintColor;
        if (_o.check) ring.setAlphaF(0.3);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
    }
}

PinCodePanel::PinCodePanel(std::function<void(const QString&)> onKey, QWidget* parent)
    : QWidget(parent), _onKey(std::move(onKey)) {
    setObjectName(QStringLiteral("pinCodePanel"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    col->setSpacing(metrics::space::s);
    // One string per row and one character per key. The keys of a row share its width equally, so
    // the lone 0 stretches across the whole pad.
    const char* rows[] = {"123", "456", "789", "0"};
    for (const char* r : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics::space::s);
        for (const char* c = r; *c; ++c) {
            const QString digit = QString(QLatin1Char(*c));
            auto* b = new pin_code_panel_impl::PinKey(digit);
            b->setObjectName(QStringLiteral("pinKey_") + digit);
            b->setCursor(Qt::PointingHandCursor);
            // The keys refuse the focus so that a click leaves it on the pad, where keyPressEvent
            // goes on receiving typed digits.
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumHeight(metrics::size::row);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            AppTheme::watch(b, [b] { b->update(); });
            connect(b, &QAbstractButton::clicked, this, [this, digit] {
                if (_onKey) _onKey(digit);
            });
            row->addWidget(b, 1);
        }
        col->addLayout(row);
    }
}

QWidget* buildAuthAsset(const QString& name, int size) {
    const std::optional<IconSet::Asset> a = IconSet::asset(name);
    // An unknown name is logged and still gives a view of the full size, with no glyph, so the
    // layout around it holds. The view has no parent yet; the caller has to place it.
    if (!a) IconSet::warnUnmapped(name);
    auto* v =
        new IconView({.glyph = a ? a->glyph : QString(), .size = size, .role = a ? a->role : QStringLiteral("hint")});
    v->setObjectName(QStringLiteral("authAsset"));
    v->setFixedSize(size, size);
    return v;
}

void PinCodePanel::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Only the characters 0 to 9 count, one per event. Keys without text, such as the arrows, and
    // digits of other scripts go to the base class, which lets the parent widget handle them.
    if (t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9') {
        if (_onKey) _onKey(t);
        return;
    }
    QWidget::keyPressEvent(e);
}
