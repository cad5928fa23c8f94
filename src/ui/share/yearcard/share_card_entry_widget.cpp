/*
 * Offers the yearly report as a pressable card that is visible only when the shown period yields a
 * year. New statistics arrive through setFigures() or setParams(), which work out that year, store
 * it in the parameters and show or hide the widget. A press hands the same parameters to a new
 * ShareCardPage. The size hint and the painting use the same texts, formats and margins, so they
 * have to change together.
 */
#include "ui/share/yearcard/share_card_entry_widget.h"

#include "generated/s.h"
#include "logic/share/year_card_logic.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/share/yearcard/share_card_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "utils/clock.h"

#include <QtGui/QPainter>

namespace share_card_entry_widget_impl {

const TextFormat kYearFormat = TextFormat{TextRole::Headline, TextColor::Main, 700};
const TextFormat kLabelFormat = textformat::body;
const QString kParty = QStringLiteral("🎉 ");
constexpr int kHeight = 48;
constexpr int kShadow = 2;

} // namespace share_card_entry_widget_impl

using namespace share_card_entry_widget_impl;

ShareCardEntryWidget::ShareCardEntryWidget(ShareCardParams params, QWidget* parent)
    : PressableWidget(parent), _params(std::move(params)) {
    setObjectName(QStringLiteral("shareCardEntry"));
    setRing({.radius = metrics::radius::m});
    setShadesState(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The parameters are read at the time of the press, so the page opens with the figures set
        // last.
        if (_year >= 1) gotoPage(this, new ShareCardPage(_params));
    });
    AppTheme::watch(this, [this] { update(); });
    // Hidden until setParams() finds a year to offer.
    setVisible(false);
}

void ShareCardEntryWidget::setParams(ShareCardParams params, const DateFilter& period) {
    _params = std::move(params);
    _year = year_card_logic::shareVisibleYear(period, Clock::now().date());
    // Replaces any year the caller put in, so the card page gets the year named on the entry.
    _params.year = _year;
    setAccessibleName(text());
    setVisible(_year >= 1);
    updateGeometry();
    update();
}

void ShareCardEntryWidget::setFigures(const TimeRangeStatistics& result, const QList<Book>& books,
                                      const DateFilter& period) {
    setParams({.result = result, .books = books}, period);
}

QString ShareCardEntryWidget::text() const {
    return kParty + QString::number(_year) + QLatin1Char(' ') + S::of().share_card_year_entry();
}

QSize ShareCardEntryWidget::sizeHint() const {
    // Year and label have different formats, so each is measured on its own, as paintEvent() draws
    // them.
    const int w = textWidth(kYearFormat, kParty + QString::number(_year)) +
                  textWidth(kLabelFormat, QLatin1Char(' ') + S::of().share_card_year_entry()) + 2 * metrics::space::l;
    // paintEvent() takes the same gap off the top and the shadow off the bottom, which leaves a
    // card 48 high.
    return {w, kHeight + metrics::space::s + kShadow};
}

void ShareCardEntryWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, metrics::space::s, 0, -kShadow);
    // A soft shadow under the card.
    QColor shade = AppTheme::current().scheme.onSurface;
    shade.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    // Drawn before the card and 2 lower, so only its bottom edge shows, in the strip kept free
    // below the card.
    p.drawRoundedRect(card.translated(0, kShadow), metrics::radius::m, metrics::radius::m);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, card);
    const QColor overlay = stateOverlay();
    if (overlay.alpha() > 0) {
        p.setBrush(overlay);
        p.drawRoundedRect(card, metrics::radius::m, metrics::radius::m);
    }
    const QString year = kParty + QString::number(_year);
    const QString label = QLatin1Char(' ') + S::of().share_card_year_entry();
    const int yw = textWidth(kYearFormat, year);
    const int lw = textWidth(kLabelFormat, label);
    // Centres the two texts as one run: with a centre at 200, a year 100 wide and a label 140
    // wide, the run starts at 80.
    const int left = int(card.center().x()) - (yw + lw) / 2;
    const QRect box = card.toRect();
    paintTextInColor(p, QRect(left, box.top(), yw, box.height()), year, kYearFormat,
                     AppTheme::current().scheme.secondary);
    // The label gets what is left of the card after the year; the lower bound keeps the width from
    // going negative in a narrow widget.
    paintText(p, QRect(left + yw, box.top(), std::max(0, box.right() - left - yw), box.height()), label, kLabelFormat);
    paintFocusRing(p);
}
