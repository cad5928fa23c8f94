#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class DateFilterPickWidget;
class DatePickerTitleWidget;
class QHBoxLayout;

// The statistics page's period bar over the kit's: it shows the applied period and, for a month
// of books sharing a month rule, the month's span. A change less than 300 ms after the last one
// is dropped; a taken one sets the period and reloads.
class StatDateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatDateFilterPickWidget(QWidget* parent = nullptr);
    DateFilterPickWidget* bar() const { return _bar; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void change(const DateFilter& period);

    DateFilterPickWidget* _bar = nullptr;
    qint64 _lastChangeTime = -1;
};

// The title of the statistics page: Monthly / Annual over the applied period.
class StatTitleWidget2 : public QWidget {
    Q_OBJECT
public:
    explicit StatTitleWidget2(QWidget* parent = nullptr);

private:
    DatePickerTitleWidget* _picker = nullptr;
};

// The currency action of the statistics page, shown for two currencies or more: the chosen
// code, or the currency icon while every currency counts. It opens the currency list.
class BillStatCurrencyActionButton : public QWidget {
    Q_OBJECT
public:
    explicit BillStatCurrencyActionButton(QWidget* parent = nullptr);
    void setCurrencies(const QStringList& currencies);
    const QStringList& currencies() const { return _currencies; }
    void openList();

private:
    void rebuild();

    QStringList _currencies;
    QHBoxLayout* _row = nullptr;
    QWidget* _action = nullptr;
};
