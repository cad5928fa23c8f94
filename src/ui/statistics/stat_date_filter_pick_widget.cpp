/*
 * Three widgets of the statistics page that read and write the shared period and currency filters.
 * Each watches the provider it shows, so a choice made in it comes back through the provider
 * instead of being drawn directly. Choices go the other way in a fixed order: first the filter is
 * set, then bumpStatRefresh() runs, so a reload finds the new value. The period bar also drops
 * changes that follow each other too quickly.
 */
#include "ui/statistics/stat_date_filter_pick_widget.h"

#include "bean/filter/book_filters.h"
#include "generated/s.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/parts/date/date_picker_title_widget.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_period_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace stat_providers;

StatDateFilterPickWidget::StatDateFilterPickWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statDateFilterPick"));
    auto period = statDateFilterProvider().watch(this);
    auto books = holdBooks(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::size::divider);
    col->setSpacing(0);
    // The bar's callback is not a Qt connection with a context object, so the QPointer is what
    // tells it that this widget is gone.
    QPointer<StatDateFilterPickWidget> self(this);
    _bar = new DateFilterPickWidget({.filter = period->value(),
                                     .bookConfig = books->getBookConfig(),
                                     .onChange =
                                         [self](const DateFilter& f) {
                                             if (self) self->change(f);
                                         },
                                     .expand = true});
    col->addWidget(_bar);
    // A shared_ptr captured here would live in the node's own connection and keep the node alive;
    // the weak one avoids that cycle.
    connect(period.get(), &StateNode::changed, this, [this, p = std::weak_ptr(period)] {
        if (auto v = p.lock()) _bar->setDateFilter(v->value());
    });
    connect(books.get(), &BookFilter::changed, this, [this, b = std::weak_ptr(books)] {
        if (auto v = b.lock()) _bar->setBookConfig(v->getBookConfig());
    });
    AppTheme::watch(this, [this] { update(); });
}

void StatDateFilterPickWidget::change(const DateFilter& period) {
    const qint64 now = Clock::nowMs();
    if (!stat_period::acceptChange(_lastChangeTime, now)) return;
    // Just a taken change moves the mark. With the 300 ms limit and one taken at 1000, a change at
    // 1200 is dropped and one at 1350 is taken, as it is measured from 1000.
    _lastChangeTime = now;
    setStatPeriod(period);
    bumpStatRefresh();
}

void StatDateFilterPickWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().scheme.surface);
    rowpaint::divider(p, QRectF(rect()));
}

StatTitleWidget2::StatTitleWidget2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statTitle"));
    auto period = statDateFilterProvider().watch(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _picker = new DatePickerTitleWidget(period->value(), [](const DateFilter& f) {
        setStatPeriod(f);
        bumpStatRefresh();
    });
    row->addWidget(_picker);
    connect(period.get(), &StateNode::changed, this, [this, p = std::weak_ptr(period)] {
        if (auto v = p.lock()) _picker->setDateFilter(v->value());
    });
}

BillStatCurrencyActionButton::BillStatCurrencyActionButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statCurrencyAction"));
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    QPointer<BillStatCurrencyActionButton> self(this);
    statCurrencyFilterProvider().watch(this, [self] {
        if (self) self->rebuild();
    });
    rebuild();
}

void BillStatCurrencyActionButton::setCurrencies(const QStringList& currencies) {
    // An equal list leaves the present button alone, with its focus.
    if (_currencies == currencies) return;
    _currencies = currencies;
    rebuild();
}

void BillStatCurrencyActionButton::rebuild() {
    // The focus is read before the old button goes and is given to its successor at the end.
    const bool hadFocus = _action && _action->hasFocus();
    if (_action) {
        _row->removeWidget(_action);
        // Deferred, so that a call still running inside the old button can finish before it is
        // destroyed.
        _action->deleteLater();
        _action = nullptr;
    }
    setVisible(stat_period::currencyActionShown(_currencies));
    // Here _action stays null and the widget hidden until a later rebuild.
    if (!stat_period::currencyActionShown(_currencies)) return;
    const auto& chosen = statCurrencyFilterProvider().get()->value();
    QPointer<BillStatCurrencyActionButton> self(this);
    BarActionOptions o{.tooltips = S::of().currency_list()};
    // An empty code counts as no choice and gives the icon.
    if (chosen && !chosen->currency.isEmpty())
        o.title = chosen->currency;
    else
        o.icon = QStringLiteral("currency_exchange");
    _action = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self) self->openList();
        },
        o);
    _action->setObjectName(QStringLiteral("statCurrencyButton"));
    _action->setAccessibleName(S::of().currency_list());
    _row->addWidget(_action);
    if (hadFocus) _action->setFocus();
}

void BillStatCurrencyActionButton::openList() {
    QList<SimpleDialogChoice> choices;
    const QStringList labels = stat_period::currencyOptions(_currencies);
    // The first entry clears the filter: nullopt means every currency.
    choices.append({labels.first(), [] {
                        setStatCurrency(std::nullopt);
                        bumpStatRefresh();
                    }});
    for (int i = 0; i < _currencies.size(); ++i) {
        const QString code = _currencies.at(i);
        // Label 0 is that first entry, so the labels run one ahead: with two currencies, the
        // second (i = 1) takes labels.at(2).
        choices.append({labels.at(i + 1), [code] {
                            setStatCurrency(CurrencyFilter(code));
                            bumpStatRefresh();
                        }});
    }
    showSimpleOptionsDialog(this, S::of().currency_list(), std::nullopt, choices);
}
