#pragma once

#include "ui/home_page/weeklyentry/weekly_chart_logic.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>

class QPainter;

// Paints the weekly series: axis, day names, bars and their value labels.
class ZVChartPainter {
public:
    ZVChartPainter(QList<WeeklyChartEntry> series, QStringList dayNames, double progress, QColor spend, QColor income);
    void paint(QPainter& p, const QSizeF& size) const;
    // The layout paint() draws at that size.
    weekly_chart::Layout layoutAt(const QSizeF& size) const;

private:
    QColor colourOf(weekly_chart::Colour c) const;
    QList<WeeklyChartEntry> _series;
    QStringList _days;
    double _progress;
    QColor _spend;
    QColor _income;
};

// The weekly card's chart of one data set; "暂无数据" for an empty series.
class ZVWeeklyChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZVWeeklyChartWidget(std::shared_ptr<const WeeklyEntryData> data, QWidget* parent = nullptr);
    const QList<WeeklyChartEntry>& series() const;
    static QString emptyText();
    // The Monday-first day names.
    static QStringList dayNames();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<const WeeklyEntryData> _data;
};
