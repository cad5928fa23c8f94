#pragma once

#include "bean/stat/time_range_statistics.h"
#include "ui/statistics/widget/stat_top_items_logic.h"

#include <QtWidgets/QWidget>

class KitGlyphButton;
class ShareCardEntryWidget;
class StatTopItemsGrid;
class QVBoxLayout;

// The overview card of the statistics page: the totals of the period as a grid of cells (the
// first four while collapsed), the strip that collapses and expands it, each cell opening its
// explanation or its bills. The page pushes every new result with refresh(); collapsed stays.
class StatTopItemsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatTopItemsWidget(const TimeRangeStatistics& result, QWidget* parent = nullptr);

    void refresh(const TimeRangeStatistics& result);
    bool collapsed() const { return _collapsed; }
    void setCollapsed(bool collapsed);
    const TimeRangeStatistics& rangeStat() const { return _rangeStat; }
    const QList<stat_top_items::Cell>& cells() const { return _cells; }
    StatTopItemsGrid* grid() const { return _grid; }
    // The collapse strip; null with four cells or fewer.
    KitGlyphButton* strip() const { return _strip; }
    // The yearly report's entry as the widget its part makes (null while none is installed).
    template <class Entry = ShareCardEntryWidget>
    Entry* shareEntry() const {
        return qobject_cast<Entry*>(_entry);
    }
    // Opens what a cell's tap opens.
    void tap(const stat_top_items::Cell& cell);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void placeColumns();

    TimeRangeStatistics _rangeStat;
    QList<stat_top_items::Cell> _cells;
    bool _collapsed = false;
    QVBoxLayout* _col = nullptr;
    StatTopItemsGrid* _grid = nullptr;
    KitGlyphButton* _strip = nullptr;
    QWidget* _entry = nullptr; // a YearReportEntry
};
