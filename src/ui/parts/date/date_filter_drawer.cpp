/*
 * Lays out and paints the panel for choosing a period, and leaves the decisions about the period
 * to DateFilterDrawerLogic. Taps on the chips go to the logic; it changes its state and calls back
 * through its hooks, either to have refresh() copy labels, marks and visibility to the chips or to
 * open the month picker. The widgets keep no period of their own, so refresh() can run at any time
 * once the constructor has made the chips.
 */
#include "ui/parts/date/date_filter_drawer.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_chip.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace date_filter_drawer_impl {

constexpr int kEndChipPadding = metrics::space::hair + metrics::space::s; // 2 around the label's own 8

// The card the choices sit on.
class DrawerCard : public QWidget {
public:
    DrawerCard() {
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        buildCardBg(this).paint(p, QRectF(rect()));
    }
};

// Plain text keeps tags in a translation from being read as markup. The theme is read inside the
// watcher, so each run takes the style current at that moment.
QLabel* boldLabel(const QString& text, const QString& name) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(name);
    AppTheme::watch(l, [l] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(l, t.bodyMedium.with(std::nullopt, std::nullopt, 700));
    });
    return l;
}

} // namespace date_filter_drawer_impl

DateFilterDrawer::DateFilterDrawer(const DateFilter& initial, std::function<void(const DateFilter&)> onChange,
                                   QWidget* parent)
    : QWidget(parent) {
    using namespace date_filter_drawer_impl;
    setObjectName(QStringLiteral("dateFilterDrawer"));
    // The hooks hold a QPointer instead of this, since a month pick can arrive after the drawer
    // has been destroyed.
    QPointer<DateFilterDrawer> self(this);
    // The logic calls none of its hooks while it is constructed, so it can be made before the
    // chips that refresh() writes to.
    _logic = std::make_unique<DateFilterDrawerLogic>(
        initial, DateFilterDrawerLogic::Hooks{
                     .onChange = std::move(onChange),
                     .changed =
                         [self] {
                             if (self) self->refresh();
                         },
                     .pickMonth =
                         [self](const DateFilter& on, std::function<void(const DateFilter&)> onPicked) {
                             if (!self) return;
                             // The drawer is checked again when the pick arrives: onPicked writes
                             // into the logic, which the drawer owns and which is gone with it.
                             showMonthPicker(self, on, [self, onPicked = std::move(onPicked)](const DateFilter& f) {
                                 if (self) onPicked(f);
                             });
                         }});

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.closeIcon = QStringLiteral("close"),
                         .title = S::of().stat_title_custom(),
                         .withDivider = true,
                         .centerTitle = false});
    col->addWidget(_bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    auto* card = new DrawerCard;
    card->setObjectName(QStringLiteral("dateFilterCard"));
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    cl->setSpacing(metrics::space::s);
    cl->addWidget(boldLabel(S::of().export_date_range(), QStringLiteral("dateRangeTitle")));

    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("dateFilterChips"));
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, chips);
    const ZVChip::Look choice{
        .radius = metrics::radius::m, .outlined = true, .hPadding = metrics::space::m + metrics::space::s};
    const char* names[] = {"chipThisYear", "chipLastYear", "chipTwoYears", "chipAll"};
    // Position i ties three arrays together: the object name, the period in kChips and the widget
    // in _chips. A new chip needs an entry in each, and the count of 4 here, in chip() and in
    // refresh() must follow.
    for (int i = 0; i < 4; ++i) {
        const Chip c = DateFilterDrawerLogic::kChips[i];
        _chips[i] = new ZVChip(DateFilterDrawerLogic::chipLabel(c), choice);
        _chips[i]->setObjectName(QString::fromLatin1(names[i]));
        wrap->addWidget(_chips[i]);
        connect(_chips[i], &ZVChip::clicked, this, [this, c] { _logic->onChipTapped(c); });
    }
    cl->addWidget(chips);

    // The layout already puts its spacing s between the chips and the divider, so only the rest up
    // to m is added; the gap comes to m, not m + s.
    cl->addSpacing(metrics::space::m - cl->spacing());
    cl->addWidget(new DividerLine(QStringLiteral("dateFilterDivider")));
    cl->addSpacing(metrics::space::m - cl->spacing());
    cl->addWidget(boldLabel(S::of().common_custom(), QStringLiteral("customTitle")));

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::xs);
    const ZVChip::Look month{.radius = metrics::radius::m,
                             .outlined = true,
                             .fontSize = metrics::font::caption,
                             .hPadding = kEndChipPadding};
    // Both month chips start without text; refresh() at the end of the constructor gives them
    // their placeholders.
    _startChip = new ZVChip(QString(), month);
    _startChip->setObjectName(QStringLiteral("chipStartMonth"));
    _endChip = new ZVChip(QString(), month);
    _endChip->setObjectName(QStringLiteral("chipEndMonth"));
    auto* tilde = new QLabel(QStringLiteral(" ~ "));
    tilde->setObjectName(QStringLiteral("rangeTilde"));
    AppTheme::watch(tilde, [tilde] { applyTextStyle(tilde, AppTheme::current().bodyMedium); });
    _confirm = new ZVChip(S::of().common_confirm(), {.radius = metrics::radius::m, .filled = true});
    _confirm->setObjectName(QStringLiteral("chipConfirm"));
    row->addWidget(_startChip);
    row->addWidget(tilde);
    row->addWidget(_endChip);
    row->addStretch(1);
    row->addWidget(_confirm);
    connect(_startChip, &ZVChip::clicked, this, [this] { _logic->onStartTapped(); });
    connect(_endChip, &ZVChip::clicked, this, [this] { _logic->onEndTapped(); });
    connect(_confirm, &ZVChip::clicked, this, [this] { _logic->onConfirm(); });
    cl->addLayout(row);

    body->addWidget(card);
    body->addStretch(1);
    col->addLayout(body, 1);

    AppTheme::watch(this, [this] { update(); });
    // Must come after all the chips exist, as it writes to them without a null check. It sets the
    // marks for the initial period and hides the confirm chip, as no month is picked yet.
    refresh();
}

DateFilterDrawer::~DateFilterDrawer() = default;

int DateFilterDrawer::open(const QWidget* context, const DateFilter& initial,
                           std::function<void(const DateFilter&)> onChange) {
    // Without a navigator the drawer is not built and onChange is dropped.
    Navigator* nav = Navigator::of(context);
    if (!nav) return 0;
    PopupOptions o;
    o.name = QStringLiteral("date_filter_drawer");
    o.placement = PopupOptions::Placement::End;
    return nav->pushPopup(new DateFilterDrawer(initial, std::move(onChange)), o);
}

ZVChip* DateFilterDrawer::chip(Chip c) const {
    for (int i = 0; i < 4; ++i)
        if (DateFilterDrawerLogic::kChips[i] == c) return _chips[i];
    return nullptr;
}

void DateFilterDrawer::refresh() {
    for (int i = 0; i < 4; ++i)
        _chips[i]->setMarked(_logic->isMarked(DateFilterDrawerLogic::kChips[i]));
    _startChip->setText(_logic->startLabel());
    _startChip->setMarked(_logic->startMonth().has_value());
    // The new text can differ in width, for instance a month in place of the placeholder, so the
    // row is asked to lay out again.
    _startChip->updateGeometry();
    _endChip->setText(_logic->endLabel());
    _endChip->setMarked(_logic->endMonth().has_value());
    _endChip->updateGeometry();
    // Shown only while both months are set; tapping a period chip clears them and hides it again.
    _confirm->setVisible(_logic->canConfirm());
}

void DateFilterDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().canvasColor);
}
