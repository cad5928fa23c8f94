/*
 * Puts the home budget on a single card: title, progress bar and a line with two texts.
 * BudgetEntryForMobile requests loads, listens for the resulting set and turns it into texts and
 * figures; BudgetEntryFace only paints what setContent() gave it. Loading and showing are separate
 * paths: the refresh counter starts a load, while a change of homeBudgetDataProvider() calls
 * showSet(). Until a set is there the card takes no height.
 */
#include "ui/home_page/budget/budget_entry_for_mobile.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/doors/home_routes.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/home_page/budget/budget_entry_setting_sheet.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace budget_entry_for_mobile_impl {

constexpr TextFormat kTitle = textformat::body.bold();
constexpr TextFormat kLine = textformat::bodySmall;
constexpr int kMoreSize = 40; // ZVBarIconButton's box

int lineHeight(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }

} // namespace budget_entry_for_mobile_impl

using namespace budget_entry_for_mobile_impl;

BudgetEntryFace::BudgetEntryFace(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("budgetEntryFace"));
    setRing({.radius = metrics::radius::m});
}

void BudgetEntryFace::setContent(const home_budget_card::PhoneTexts& texts, const home_budget_card::Figures& figures) {
    _texts = texts;
    _figures = figures;
    setAccessibleName(texts.accessible);
    // The new texts can change what assistive tools read and what is painted, so name, geometry
    // and picture are refreshed together.
    updateGeometry();
    update();
}

// Asked for on each use and not stored, so measuring and painting follow the current form factor.
int BudgetEntryFace::barHeight() const { return Responsive::isMobile(this) ? 8 : 10; }

QSize BudgetEntryFace::sizeHint() const {
    const int m = metrics::space::m;
    // Adds up the same vertical steps that paintContent() walks through; a change to one has to be
    // made in the other, or the bottom line is cut off.
    return {200, m + std::max(lineHeight(kTitle), kMoreSize - m) + metrics::space::s + barHeight() + m +
                     lineHeight(kLine) + m};
}

void BudgetEntryFace::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    rowpaint::card(p, box, rowpaint::groupCorners(true, true, metrics::radius::m));
    const QColor overlay = stateOverlay();
    if (overlay.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(box, metrics::radius::m, metrics::radius::m);
        p.fillPath(path, overlay);
    }
    const int m = metrics::space::m;
    const int w = width() - 2 * m;
    // The title row is at least as high as the part of the 40 px button box below the top margin,
    // so the bar starts clear of it.
    const int titleH = std::max(lineHeight(kTitle), kMoreSize - m);
    // The title stops 40 px short of the content's right edge to leave room for the button laid
    // over that corner.
    paintText(p, QRect(m, m, w - kMoreSize, titleH), _texts.title, kTitle);

    const int barTop = m + titleH + metrics::space::s;
    const double bh = barHeight();
    const QColor bar = getBillColor(this, _figures.colour);
    QColor track = bar;
    // The track is the bar's own colour at 10 % opacity, so it follows the colour the figures
    // choose.
    track.setAlphaF(0.1);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(m, barTop, w, bh), bh / 2, bh / 2);
    p.fillPath(trackPath, track);
    // With nothing to fill no bar is drawn, only the track. The fill is a share of the width: 0.25
    // of 300 px paints 75 px.
    if (_figures.fill > 0) {
        QPainterPath fillPath;
        fillPath.addRoundedRect(QRectF(m, barTop, w * _figures.fill, bh), bh / 2, bh / 2);
        p.fillPath(fillPath, bar);
    }

    const int lineTop = barTop + int(bh) + m;
    const QRect line(m, lineTop, w, lineHeight(kLine));
    // The right text is measured first but gets at most half the line. Of 300 px, a text of 90
    // keeps 90, while one of 200 is held to 150; the left text has the rest less a gap.
    const int rightW = std::min(textWidth(kLine, _texts.right), w / 2);
    // QRect::right() is left + width - 1, so the + 1 makes the text end exactly at the content
    // edge.
    paintText(p, QRect(line.right() - rightW + 1, line.top(), rightW, line.height()), _texts.right, kLine);
    paintText(p, QRect(line.left(), line.top(), w - rightW - metrics::space::s, line.height()), _texts.left, kLine);
}

BudgetEntryForMobile::BudgetEntryForMobile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("budgetEntryForMobile"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
    _face = new BudgetEntryFace;
    box->addWidget(_face);
    QPointer<BudgetEntryForMobile> self(this);
    connect(_face, &QAbstractButton::clicked, this, [self] {
        // A tap without a set does nothing. Otherwise the page opens on the period of the set
        // shown, which matches the figures on the card.
        if (!self || !self->_set) return;
        home_routes::PageArgs args;
        args.period = self->_set->dateFilter;
        home_routes::openPage(self, QStringLiteral("budgets"), args);
    });
    // A child of the face but in no layout, so it takes its own clicks without opening the budgets
    // page, and placeMore() has to position it by hand.
    _more = new ZVBarIconButton({.glyph = QStringLiteral("more_horiz"),
                                 .color = [](const ThemeData& t) { return t.hintColor; },
                                 .tooltip = S::of().budget_entry_setting_title(),
                                 .onTap =
                                     [self] {
                                         if (self)
                                             detach(BudgetEntrySettingSheet::showSheet(self),
                                                    QStringLiteral("budget card settings"));
                                     },
                                 .size = metrics::size::icon},
                                _face);
    _more->setObjectName(QStringLiteral("budgetEntryMore"));
    _more->setAccessibleName(S::of().budget_entry_setting_title());
    // The counter's value is not read; a change of it is enough to load again.
    connect(&homeBudgetRefreshProvider(), &StateNode::changed, this, &BudgetEntryForMobile::reload);
    connect(&homeBudgetDataProvider(), &StateNode::changed, this,
            [this] { showSet(homeBudgetDataProvider().value()); });
    // Starts collapsed, so the card takes no room while the first load is under way.
    showSet(std::nullopt);
    // The first load after the first frame.
    QTimer::singleShot(0, this, &BudgetEntryForMobile::reload);
}

void BudgetEntryForMobile::install() {
    // Registers a factory, not a widget: a card is built each time the factory is called, and the
    // caller receives the pointer.
    home_routes::registerCard(main_bill_list_logic::kBudget, [] { return new BudgetEntryForMobile; });
}

// Starts the load without waiting for it; the card is redrawn by the change of
// homeBudgetDataProvider(), not from here.
void BudgetEntryForMobile::reload() { detach(home_budget_entry::load(), QStringLiteral("home budget card")); }

void BudgetEntryForMobile::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeMore();
}

void BudgetEntryForMobile::placeMore() {
    _more->move(_face->width() - kMoreSize - metrics::space::xs, metrics::space::xs);
    // Keeps the button above its siblings on the face, so it stays visible and clickable.
    _more->raise();
}

void BudgetEntryForMobile::showSet(const std::optional<BudgetSetV2>& set) {
    // Stored before anything else because the tap handler reads it, also to find out that there is
    // no set.
    _set = set;
    if (!_set) {
        _face->hide();
        // Fixes both height limits at 0; the set branch below lifts both again, without which the
        // card would stay closed.
        setFixedHeight(0);
        return;
    }
    const Book& book = BookManager::instance().currentBook();
    // Computed against the current book and time at this moment, so the figures do not move on
    // until the next set is shown.
    const home_budget_card::Figures f = home_budget_card::figuresOf(*_set, book, Clock::now());
    _face->setContent(home_budget_card::phoneTexts(*_set, f), f);
    _face->setVisible(true);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    updateGeometry();
    // Repeated here because showing new content need not resize this widget, and resizeEvent() is
    // the only other place that positions the button.
    placeMore();
}
