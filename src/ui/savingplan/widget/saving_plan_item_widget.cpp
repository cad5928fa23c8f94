/*
 * Draws a saving plan's card: icon, name and mode chip, an optional subtitle, percent and status
 * once there is progress, the bar, and the saved and total amounts. The texts and bar shares come
 * from saving_plan_card_logic and are read once in the constructors, so a changed plan needs a new
 * card. The bar and the chip paint themselves, taking theme colours at paint time.
 */
#include "ui/savingplan/widget/saving_plan_item_widget.h"

#include "core/api_configs.h"
#include "ui/savingplan/widget/saving_plan_card_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/iconwidget/icon_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace saving_plan_item_widget_impl {

constexpr double kCardGreyShare = 0.15;
constexpr double kCardChipShade = 0.10;
constexpr int kCardGap = 4;
constexpr int kCardBarMinWidth = 40;
constexpr int kCardChipPadH = 6;
constexpr int kCardChipPadV = 2;
constexpr int kCardBarHeight = 6;
constexpr int kCardSubtitleLines = 2;

// The radius is half the shorter side, so a sliver narrower than the bar's height still gets a
// valid shape: 3 wide and 6 high gives a radius of 1.5.
void cardRoundBar(QPainter& p, const QRectF& r, const QColor& c) {
    if (r.width() <= 0) return;
    QPainterPath path;
    const double radius = std::min(r.height(), r.width()) / 2;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

QString cardPlanSign(const SavingPlan& plan) {
    return UserApiConfigs::isMultiCurrencyOpen() ? CurrencyHelper::getCurrencySign(plan.currency) : QString();
}

// A wrapped text of at most a few lines, the last one ending in an ellipsis when more is left.
class CardClampedLabel : public QLabel {
public:
    CardClampedLabel(const QString& text, int lines) : _full(text), _lines(lines) {
        bindText(this, textformat::bodySmall);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        // Ignoring the horizontal size hint keeps a long text from widening the card; the width
        // comes from the layout alone.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        refit();
    }

private:
    // Breaks the full text into lines at the current width and keeps at most _lines of them. It
    // starts from _full and not from the shown text, so words cut at a narrow width come back when
    // the label grows.
    void refit() {
        const QFontMetrics fm(font());
        const int w = std::max(1, contentsRect().width());
        QTextLayout layout(_full, font());
        layout.beginLayout();
        QString out;
        int n = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The line has to know its width before its text length means anything, so this comes
            // before the reads below.
            line.setLineWidth(w);
            ++n;
            const QString part = _full.mid(line.textStart(), line.textLength());
            if (n == _lines) {
                const bool more = line.textStart() + line.textLength() < _full.size();
                // The last line is given all the remaining text, not just its own part; otherwise
                // it would already fit and get no ellipsis.
                out += more ? fm.elidedText(_full.mid(line.textStart()), Qt::ElideRight, w) : part;
                break;
            }
            out += part;
        }
        layout.endLayout();
        // Setting a text can trigger a new layout and with it another resize, so an unchanged
        // result is not set again.
        if (out != text()) setText(out);
    }
    QString _full;
    int _lines;
};

} // namespace saving_plan_item_widget_impl

using namespace saving_plan_item_widget_impl;

SavingPlanProgressWidget::SavingPlanProgressWidget(const SavingPlan& plan, int height, QWidget* parent)
    : QWidget(parent), _height(height) {
    // getPlanColor() is called on a copy, which leaves the caller's const plan untouched.
    SavingPlan copy = plan;
    _color = copy.getPlanColor();
    const SavingPlanBarShares shares = SavingPlanBarShares::of(plan.getProgress());
    _filled = shares.filled;
    _rest = shares.rest;
    _gap = shares.gap;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers get the whole percent that the bar draws, while the card's label shows two
    // decimals.
    setAccessibleName(QString::number(_filled) + QLatin1Char('%'));
}

QSize SavingPlanProgressWidget::sizeHint() const { return {kCardBarMinWidth * 4, _height}; }
QSize SavingPlanProgressWidget::minimumSizeHint() const { return {kCardBarMinWidth, _height}; }

// The gap is taken off before the width is shared out. At width 204 with 25 percent filled, the
// gap of 4 leaves 200: the fill covers 0 to 50 and the grey 54 to 204. At 0 or 100 percent there
// is no gap and one part spans the full width.
void SavingPlanProgressWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    const double gap = _gap ? kCardGap : 0;
    const double room = std::max(0.0, width() - gap);
    const double filledW = room * _filled / 100.0;
    const double h = _height;
    const double top = (height() - h) / 2;
    // A plan without a colour of its own falls back to the theme's secondary colour.
    if (_filled > 0) cardRoundBar(p, QRectF(0, top, filledW, h), _color.value_or(t.scheme.secondary));
    if (_filled < 100) {
        QColor grey = t.hintColor;
        grey.setAlphaF(kCardGreyShare);
        cardRoundBar(p, QRectF(filledW + gap, top, room - filledW, h), grey);
    }
}

SavingPlanModeWidget::SavingPlanModeWidget(SavingsMode mode, QWidget* parent)
    : QWidget(parent), _text(savingPlanModeChipText(mode)) {
    setAccessibleName(_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with the same bold caption format that paintEvent() draws with; if the two differed,
// the text could be cut or sit loosely. A 10 pixel caption gives a height of 14 + 4 = 18.
QSize SavingPlanModeWidget::sizeHint() const {
    const TextFormat f = textformat::caption.bold();
    return {textWidth(f, _text) + 2 * kCardChipPadH, int(pixelSizeOf(f.role) * 1.4) + 2 * kCardChipPadV};
}

void SavingPlanModeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor shade = AppTheme::current().hintColor;
    shade.setAlphaF(kCardChipShade);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), metrics::radius::s, metrics::radius::s);
    p.fillPath(path, shade);
    paintText(p, rect().adjusted(kCardChipPadH, 0, -kCardChipPadH, 0), _text,
              textformat::caption.bold().in(TextColor::Subtitle), Qt::AlignCenter);
}

// Rows whose text is missing are not created, so _subtitle, _percent and _status may stay null for
// the card's whole life.
SavingPlanItemWidget::SavingPlanItemWidget(const SavingPlan& plan, std::function<void()> onTap, bool grid,
                                           QWidget* parent)
    : PressableWidget(parent), _plan(plan) {
    setObjectName(QStringLiteral("savingPlanCard"));
    setRing({.radius = double(metrics::radius::m)});
    setAccessibleName(plan.name);
    // Without a handler the card is only a display and does not react to presses.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
    else
        setPressable(false);
    const SavingPlanCardTexts t = SavingPlanCardTexts::of(plan, cardPlanSign(plan));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::s);

    auto* head = new QHBoxLayout;
    head->setSpacing(metrics::space::s);
    SavingPlan copy = plan;
    head->addWidget(new IconWidget({.icon = plan.icon, .color = copy.getPlanColor()}), 0, Qt::AlignVCenter);
    // The stretch gives the name all the width that the icon and the chip leave, and it is elided
    // there.
    head->addWidget(elidedLabel(plan.name, textformat::title.bold()), 1);
    _mode = new SavingPlanModeWidget(plan.mode);
    head->addWidget(_mode, 0, Qt::AlignVCenter);
    col->addLayout(head);

    if (t.subtitle) {
        // In a grid the subtitle keeps to one line; in a list it may wrap to kCardSubtitleLines.
        if (grid) {
            _subtitle = elidedLabel(*t.subtitle, textformat::bodySmall);
        } else {
            _subtitle = new CardClampedLabel(*t.subtitle, kCardSubtitleLines);
        }
        _subtitle->setObjectName(QStringLiteral("savingPlanCardSubtitle"));
        col->addWidget(_subtitle);
    }
    if (t.percent) {
        auto* row = new QHBoxLayout;
        _percent = themedLabel(*t.percent, textformat::body.bold(), false);
        _percent->setObjectName(QStringLiteral("savingPlanCardPercent"));
        row->addWidget(_percent);
        row->addStretch(1);
        _status = themedLabel(t.status.value_or(QString()), textformat::bodySmall, false);
        _status->setObjectName(QStringLiteral("savingPlanCardStatus"));
        row->addWidget(_status);
        col->addLayout(row);
    }
    _bar = new SavingPlanProgressWidget(plan, kCardBarHeight);
    col->addWidget(_bar);
    auto* amounts = new QHBoxLayout;
    // Both amounts have a stretch of 1, so they share the row's width equally.
    _saved = fitLabel(t.saved, textformat::body.bold());
    _saved->setObjectName(QStringLiteral("savingPlanCardSaved"));
    amounts->addWidget(_saved, 1);
    _total = fitLabel(t.total, textformat::bodySmall);
    _total->setObjectName(QStringLiteral("savingPlanCardTotal"));
    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amounts->addWidget(_total, 1);
    col->addLayout(amounts);
    // Takes up spare height when the card is made taller than its content, as in a grid row with a
    // taller neighbour, so the rows stay together at the top.
    col->addStretch(1);
}

// Like the two accessors below, gives an empty string when the label was not created.
QString SavingPlanItemWidget::percentText() const { return _percent ? _percent->text() : QString(); }
QString SavingPlanItemWidget::statusText() const { return _status ? _status->text() : QString(); }
// Reads the label, so a clamped subtitle comes back as shown, ellipsis included, and not as the
// full text.
QString SavingPlanItemWidget::subtitleText() const { return _subtitle ? _subtitle->text() : QString(); }

// The card background goes first, since whatever the base class paints has to lie on top of it.
void SavingPlanItemWidget::paintContent(QPainter& p) {
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(rect()), {r, r, r, r});
    PressableWidget::paintContent(p);
}
