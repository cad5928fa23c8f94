/*
 * Shows the weekly card and keeps it in step with two providers, one for the mode and one for the
 * data. A change in either runs rebuild(), which empties the chart area and fills it for the
 * hidden, loading, failed or loaded state. Separately, placeChartBox() keeps the box around that
 * area at the ratio of the window's form, moving the area into a new box without rebuilding the
 * chart. The settings button opens the sheet, whose choice comes back through the mode provider.
 */
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"

#include "generated/s.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/doors/home_routes.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/home_page/weeklyentry/weekly_entry_setting_sheet.h"
#include "ui/home_page/weeklyentry/zv_weekly_chart_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace weekly_entry_widget_impl {

// The card's face: the card colour behind the header and the chart.
class WeeklyCardFace : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read on each paint, so a theme change needs no more than an update().
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
    }
};

} // namespace weekly_entry_widget_impl

using namespace weekly_entry_widget_impl;

WeeklyEntryWidget::WeeklyEntryWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weeklyEntryWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, 0);
    _card = new WeeklyCardFace;
    _card->setObjectName(QStringLiteral("weeklyEntryCard"));
    AppTheme::watch(_card, [c = _card] { c->update(); });
    outer->addWidget(_card);
    auto* col = new QVBoxLayout(_card);
    col->setContentsMargins(0, 0, 0, metrics::space::m);
    col->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(metrics::space::m, metrics::space::m, 0, 0);
    header->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    _title = themedLabel(QString(), textformat::body.bold(), false);
    _title->setObjectName(QStringLiteral("weeklyEntryTitle"));
    texts->addWidget(_title);
    _total = themedLabel(QString(), textformat::bodySmall, false);
    _total->setObjectName(QStringLiteral("weeklyEntryTotal"));
    texts->addWidget(_total);
    header->addLayout(texts, 1);
    QPointer<WeeklyEntryWidget> self(this);
    _more = new ZVBarIconButton(
        {.glyph = QStringLiteral("more_horiz"),
         .color = [](const ThemeData& t) { return t.hintColor; },
         .tooltip = S::of().common_setting(),
         .onTap =
             [self] {
                 // The mode is read at the tap, so the sheet opens with the current one. detach
                 // lets the sheet's task run on without this handler waiting for it.
                 if (self)
                     detach(WeeklyEntrySettingSheet::showSheet(self, weeklyEntryParamProvider().value().mode),
                            QStringLiteral("weekly card settings"));
             },
         .size = metrics::size::icon});
    _more->setObjectName(QStringLiteral("weeklyEntryMore"));
    _more->setAccessibleName(S::of().common_setting());
    header->addWidget(_more, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addSpacing(metrics::space::m);

    // Has no parent yet; placeChartBox() puts it in a box and adds that to _cardColumn, so both
    // members must be set before the call.
    _inner = new QWidget;
    _area = new QVBoxLayout(_inner);
    _area->setContentsMargins(0, 0, 0, 0);
    _cardColumn = col;
    placeChartBox();

    connect(&weeklyEntryParamProvider(), &StateNode::changed, this, &WeeklyEntryWidget::rebuild);
    connect(&weeklyEntryDataProvider(), &StateNode::changed, this, &WeeklyEntryWidget::rebuild);
    // Paired with detachCard() when the card is destroyed. That handler captures nothing, because
    // the members of this class are already gone when destroyed is emitted.
    weekly_entry::attachCard();
    connect(this, &QObject::destroyed, [] { weekly_entry::detachCard(); });
    // The connections report later changes only, so the present state is drawn by hand.
    rebuild();
}

void WeeklyEntryWidget::placeChartBox() {
    const double ratio = weekly_card::chartRatio(Responsive::isDesktop(this), Responsive::isTablet(this));
    // Called on every resize, so an unchanged ratio must leave the box alone. Comparing doubles
    // exactly works because both come from the same function.
    if (_chartBox && _ratio == ratio) return;
    _ratio = ratio;
    QWidget* old = _chartBox;
    // The new box takes over _inner before the old one is deleted; otherwise the chart area would
    // be destroyed with its old parent.
    _chartBox = new chart::ChartAspectBox(_inner, ratio, QMargins(metrics::space::m, 0, metrics::space::m, 0));
    if (old) {
        // Replacing keeps the box's place in the column.
        _cardColumn->replaceWidget(old, _chartBox);
        old->deleteLater();
        _inner->show(); // a new parent hides it
        _chartBox->show();
    } else {
        _cardColumn->addWidget(_chartBox);
    }
}

void WeeklyEntryWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The window's form is known once the card is in it.
    placeChartBox();
}

void WeeklyEntryWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize can change the window's form, and with it the ratio.
    placeChartBox();
}

void WeeklyEntryWidget::install() {
    home_routes::registerCard(main_bill_list_logic::kWeekly, [] { return new WeeklyEntryWidget; });
}

QString WeeklyEntryWidget::title() const { return _title->text(); }
// Visibility is asked relative to the card, so the answer holds even while the window itself is
// not shown.
QString WeeklyEntryWidget::totalText() const { return _total->isVisibleTo(_card) ? _total->text() : QString(); }
QString WeeklyEntryWidget::errorText() const { return _error ? _error->text() : QString(); }

void WeeklyEntryWidget::rebuild() {
    const int mode = weeklyEntryParamProvider().value().mode;
    kit::clearLayout(_area);
    // Both pointed at widgets of the layout just cleared; reset, they are null in states that do
    // not create them.
    _chart = nullptr;
    _error = nullptr;
    if (mode == weekly_mode::kHidden) {
        _card->hide();
        // Hiding the card alone would leave the outer margin as a gap in the list.
        setFixedHeight(0);
        return;
    }
    _card->show();
    // A fixed height sets both the minimum and the maximum, so both must be released when the card
    // comes back.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    _title->setText(weekly_card::titleOf(mode));
    const auto& v = weeklyEntryDataProvider().value();
    // While loading, the chart area stays empty and chart() is null.
    if (v.isLoading()) {
        _total->setText(weekly_card::loadingTotalLine());
        _total->show();
    } else if (v.hasError()) {
        _total->hide();
        _error = themedLabel(QStringLiteral("ERROR ") + v.error, textformat::bodySmall.in(TextColor::Error), true);
        _error->setObjectName(QStringLiteral("weeklyEntryError"));
        _error->setAlignment(Qt::AlignCenter);
        _area->addWidget(_error);
    } else {
        // Null data still gets a chart widget, which then shows its empty text; the total line is
        // blank and hidden.
        const std::shared_ptr<WeeklyEntryData> data = v.data ? *v.data : nullptr;
        _total->setText(data ? weekly_card::totalLine(mode, data->dayList->statSet) : QString());
        _total->setVisible(!_total->text().isEmpty());
        _chart = new ZVWeeklyChartWidget(data);
        // The chart is painted, so its title and total are given as text for screen readers. Both
        // labels must be filled before this.
        _chart->setAccessibleName(_title->text() + QLatin1Char(' ') + _total->text());
        _area->addWidget(_chart);
    }
    // Asks the parent layout to measure the card again with its new content.
    updateGeometry();
}
