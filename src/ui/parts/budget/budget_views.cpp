/*
 * Builds the cards and rows of the budget page and paints their progress ring. Texts and figures
 * come from the functions in budget_views; the widgets here arrange them and add colours, taps and
 * swipe actions. The cards and rows build their children once, in the constructor, from the data
 * they are given. The ring can take new values later and works out its share, colour and label
 * from used and limit at each paint, so a theme change needs no more than an update(). Taps and
 * swipes leave through the caller's callbacks, except on the excluded amount, which opens the
 * flagged bills itself.
 */
#include "ui/parts/budget/budget_views.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/budget_openers.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/budget/budget_views_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/list/swipe_action_row.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace budget_views_widgets {

constexpr int kCategoryIcon = 34;
constexpr int kSubIndentExtra = 24;
constexpr int kFullRing = 68;
constexpr int kFullStroke = 6;
constexpr int kRowRing = 60;
constexpr int kRowStroke = 4;
constexpr int kInfoIcon = 16;
constexpr double kRowDivider = 0.75;
constexpr double kTrackAlpha = 0.15;
// The track is thinner than the arc above it: with a stroke of 6 it is 3.3 wide, so the arc covers
// it completely.
constexpr double kTrackShare = 0.55;
constexpr TextFormat kRingText{TextRole::ChartLabel, TextColor::Hint};
constexpr TextFormat kTitleFormat = textformat::title.bold();

// One line cut with an ellipsis when the row is narrow.
QLabel* oneLine(const QString& text, const TextFormat& f) {
    auto* l = new ElidedLabel(text);
    bindText(l, f);
    return l;
}

// A hint line of figures: on a narrow row it takes a second line, so no amount in it is cut.
QLabel* hintLine(const QString& text) {
    QLabel* l = themedLabel(text, textformat::caption);
    l->setObjectName(QStringLiteral("budgetLine"));
    return l;
}

// A category row's tile: the divider under it, indented or across the row.
class BudgetRowTile : public ZVTapRow {
public:
    std::optional<int> dividerIndent; // none: no divider

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base paints first, so that the divider lies on top of whatever it draws.
        ZVTapRow::paintEvent(e);
        if (!dividerIndent) return;
        QPainter p(this);
        p.fillRect(QRectF(*dividerIndent, height() - kRowDivider, width() - *dividerIndent, kRowDivider),
                   AppTheme::current().dividerColor);
    }
};

// The small information icon after the excluded amount.
QLabel* infoIcon() {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("budgetExcludedInfo"));
    // The icon is rendered in the hint colour, so it has to be rendered again when the theme
    // changes. It is made in device pixels, 32 by 32 at a ratio of 2, and then tagged with that
    // ratio so that the label still shows it at 16 by 16.
    AppTheme::watch(l, [l] {
        const double dpr = l->devicePixelRatioF();
        QImage img =
            IconSet::renderAsset(QStringLiteral("ic_info_outline.svg"),
                                 QSize(int(kInfoIcon * dpr), int(kInfoIcon * dpr)), AppTheme::current().hintColor);
        img.setDevicePixelRatio(dpr);
        l->setPixmap(QPixmap::fromImage(img));
    });
    return l;
}

} // namespace budget_views_widgets

using namespace budget_views_widgets;

BudgetCircleProgressWidget::BudgetCircleProgressWidget(double used, double limit, int size, int stroke, QWidget* parent)
    : QWidget(parent), _used(used), _limit(limit), _size(size), _stroke(stroke) {
    setObjectName(QStringLiteral("budgetRing"));
    setFixedSize(size, size);
    AppTheme::watch(this, [this] { update(); });
    // The members already hold both values; this call is made for the accessible name, which
    // setValues() composes from the label and the amount.
    setValues(used, limit);
}

void BudgetCircleProgressWidget::setValues(double used, double limit) {
    _used = used;
    _limit = limit;
    const budget_views::Ring r = budget_views::ringOf(used, limit);
    setAccessibleName(r.label + QLatin1Char(' ') + r.amount);
    update();
}

// Worked out on each call from the current values, so the colour turns as soon as setValues()
// moves the budget over its limit.
QColor BudgetCircleProgressWidget::ringColor() const {
    return getBillColor(this, budget_views::ringOf(_used, _limit).colourBillType);
}

void BudgetCircleProgressWidget::paintEvent(QPaintEvent*) {
    const budget_views::Ring r = budget_views::ringOf(_used, _limit);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path. The box is therefore moved in by half the stroke, 3 for a
    // stroke of 6; otherwise the outer half of the line would be cut off at the widget's edge.
    const double inset = _stroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = AppTheme::current().hintColor;
    track.setAlphaF(float(kTrackAlpha));
    p.setPen(QPen(track, _stroke * kTrackShare));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    // There is no arc when the share is 0, as with a budget used up exactly or without a limit;
    // the bare track remains.
    if (r.drawn() > 0) {
        QPen pen(ringColor(), _stroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 starts the arc at the top and the minus sign runs it clockwise: a share of 0.25 gives
        // a span of -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(std::lround(r.drawn() * 360 * 16)));
    }
    const int lineH = QFontMetrics(fontOf(kRingText)).height();
    const QRect inner = rect().adjusted(_stroke, 0, -_stroke, 0);
    const int top = (height() - 2 * lineH) / 2;
    paintText(p, QRect(inner.left(), top, inner.width(), lineH), r.label, kRingText, Qt::AlignCenter);
    paintText(p, QRect(inner.left(), top + lineH, inner.width(), lineH), r.amount, kRingText, Qt::AlignCenter);
}

BudgetTitleWidget::BudgetTitleWidget(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("budgetTitle"));
    bindText(this, kTitleFormat);
}

// Lines without text are not created: _span and _excluded stay null then, so callers of
// excludedLine() must expect null.
FullBudgetWidget::FullBudgetWidget(const BudgetSetV2& set, const DateFilter& period, const Book& book,
                                   std::function<void()> onTap, QWidget* parent)
    : ZVTapRow(parent) {
    setObjectName(QStringLiteral("fullBudgetCard"));
    setCorners({metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    const budget_views::FullCard card = budget_views::fullCardOf(set);
    setAccessibleName(S::of().budget_total() + QLatin1Char(' ') + card.line);
    if (onTap) setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    row->setSpacing(metrics::space::m);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::xs);
    col->addWidget(new BudgetTitleWidget(S::of().budget_total()));
    const QString span = budget_views::customMonthLine(period, book);
    if (!span.isEmpty()) {
        _span = hintLine(span);
        _span->setObjectName(QStringLiteral("budgetSpan"));
        col->addWidget(_span);
    }
    _line = hintLine(card.line);
    col->addWidget(_line);
    if (!card.excludedLine.isEmpty()) {
        // A tap row inside the card's own tap row, because this line has an action of its own. Its
        // transparent background lets the card show through.
        auto* ex = new ZVTapRow;
        ex->setObjectName(QStringLiteral("budgetExcluded"));
        ex->setBackground(QColor(Qt::transparent));
        ex->setAccessibleName(card.excludedLine);
        const double amount = card.excluded;
        // The lambda holds copies of the period and the amount, since it runs after the
        // constructor has returned and its parameters and locals are gone.
        ex->setOnTap([ex, period, amount] { budget_openers::openFlaggedBills(ex, period, amount); });
        auto* h = new QHBoxLayout(ex);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(metrics::space::xs);
        h->addWidget(hintLine(card.excludedLine));
        h->addWidget(infoIcon());
        h->addStretch(1);
        _excluded = ex;
        col->addWidget(ex);
    }
    // The text column takes all the spare width, which keeps the ring at the far end of the card.
    row->addLayout(col, 1);
    _ring = new BudgetCircleProgressWidget(card.used, card.limit, kFullRing, kFullStroke);
    row->addWidget(_ring, 0, Qt::AlignVCenter);
}

BudgetCategoryTitleRow::BudgetCategoryTitleRow(const BudgetSetV2& set, bool last, std::function<void()> onTap,
                                               QWidget* parent)
    : ZVTapRow(parent) {
    setObjectName(QStringLiteral("budgetCategoryTitle"));
    const double r = metrics::radius::m;
    // The bottom corners are rounded only when last is set. Otherwise they stay square to join the
    // category rows below, the last of which rounds its own bottom corners.
    setCorners({r, r, last ? r : 0, last ? r : 0});
    setAccessibleName(S::of().budget_category());
    if (onTap) setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::m);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::xs);
    col->addWidget(new BudgetTitleWidget(S::of().budget_category()));
    _line = hintLine(budget_views::categoryTitleLine(set));
    col->addWidget(_line);
    row->addLayout(col, 1);
    // A plain label without an action: a press on it passes on to the row, so the plus and the
    // rest of the row run the same onTap.
    auto* plus = new QLabel;
    plus->setObjectName(QStringLiteral("budgetCategoryAdd"));
    AppTheme::watch(plus, [plus] {
        const double dpr = plus->devicePixelRatioF();
        QImage img =
            IconSet::renderAsset(QStringLiteral("ic_add.svg"),
                                 QSize(int(metrics::size::iconLarge * dpr), int(metrics::size::iconLarge * dpr)),
                                 AppTheme::current().hintColor);
        img.setDevicePixelRatio(dpr);
        plus->setPixmap(QPixmap::fromImage(img));
    });
    row->addWidget(plus, 0, Qt::AlignVCenter);
}

bool BudgetCategoryWidget::isSubCategory() const { return BudgetSetV2::isSubBudget(_o.budget); }

// A sub-category's content starts 34 + 24 = 58 pixels in, at the same place as the divider drawn
// between sub-categories of one parent.
int BudgetCategoryWidget::indent() const {
    return isSubCategory() ? kCategoryIcon + kSubIndentExtra : metrics::space::m;
}

// Builds the tile with its icon, texts and ring first and then decides how to mount it: bare in a
// read-only row, or inside a SwipeActionRow in an editable one. Read-only rows leave early, so
// _swipe stays null for them.
BudgetCategoryWidget::BudgetCategoryWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("budgetCategoryRow"));
    const UserBudget& b = _o.budget;
    // A budget without a category is shown under the name "-" and without an icon. The edit action
    // hands this same category to onInput, so that callback must cope with it.
    Category shown = b.category ? *b.category : Category(QStringLiteral("-"), 0);
    if (!b.category) shown.icon = std::nullopt;
    auto* tile = new BudgetRowTile;
    _row = tile;
    tile->setObjectName(QStringLiteral("budgetCategoryTile"));
    const double r = metrics::radius::m;
    tile->setCorners({0, 0, _o.last ? r : 0, _o.last ? r : 0});
    // The last row has no divider. Before a sub-category of the same parent the divider starts at
    // 58, before any other row at 0.
    if (!_o.last) tile->dividerIndent = _o.nextIsSubOfSameParent ? kCategoryIcon + kSubIndentExtra : 0;
    const QString line = budget_views::categoryLine(b);
    tile->setAccessibleName(shown.name.value_or(QString()) + QLatin1Char(' ') + line);
    // onOpen is checked now, so without it the tile gets no tap action at all; the swipe actions
    // exist in any case and check their callbacks when tapped.
    if (_o.editable && _o.onOpen) tile->setOnTap([this] { _o.onOpen(_o.budget); });

    auto* h = new QHBoxLayout(tile);
    h->setContentsMargins(indent(), metrics::space::m, metrics::space::l, metrics::space::m);
    h->setSpacing(metrics::space::m);
    h->addWidget(
        category_item::buildCategoryIconView(shown.name.value_or(QString()), shown.icon, {.size = kCategoryIcon}), 0,
        Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::xs);
    QLabel* name = oneLine(shown.name.value_or(QString()), textformat::body);
    name->setObjectName(QStringLiteral("budgetCategoryName"));
    col->addWidget(name);
    _line = hintLine(line);
    col->addWidget(_line);
    h->addLayout(col, 1);
    _ring = new BudgetCircleProgressWidget(b.used, b.money, kRowRing, kRowStroke);
    h->addWidget(_ring, 0, Qt::AlignVCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!_o.editable) {
        outer->addWidget(tile);
        return;
    }
    // A copy for the edit action, which runs after the local shown is gone. The budget needs none,
    // as the actions read it from _o through this.
    const Category category = shown;
    _swipe = new SwipeActionRow(tile,
                                {{.text = S::of().common_edit(),
                                  .tone = SwipeAction::Tone::Edit,
                                  .onTap =
                                      [this, category] {
                                          if (_o.onInput) _o.onInput(_o.budget, category, _o.budget.money);
                                      }},
                                 {.text = S::of().common_delete(),
                                  .tone = SwipeAction::Tone::Destructive,
                                  .onTap =
                                      [this] {
                                          if (_o.onDelete) _o.onDelete(_o.budget);
                                      }}},
                                _o.swipeRatio);
    outer->addWidget(_swipe);
}
