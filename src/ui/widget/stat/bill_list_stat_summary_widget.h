#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class AbsRangeBillList;
class KitGlyphButton;
class QLabel;
class StatTopItemsGrid;
namespace bill_list_stat_summary_logic {
struct Totals;
}

// The summary card above a grouped bill list: the title, the number of bills, the sort icon and
// the grid of totals. Nothing (a box of no size) for no list or an empty one. It keeps no state:
// the owner builds a new card for a new list.
class BillListStatSummaryWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        const AbsRangeBillList* billList = nullptr; // read while building only
        // The totals of a list read in pages, instead of billList; read while building only.
        const bill_list_stat_summary_logic::Totals* totals = nullptr;
        // The totals are still being added up: the card stands in its place with the cells of
        // `totals` (those found so far) as placeholders and a spinner for the count.
        bool pending = false;
        bool showCounts = false;
        std::function<void()> onSortTap;
        QString sortIcon = QStringLiteral("arrow_downward"); // a glyph name
        bool withTopMargin = false;
    };
    explicit BillListStatSummaryWidget(Options o, QWidget* parent = nullptr);

    bool shown() const { return _shown; }
    bool pending() const { return _pending; }
    QLabel* titleLabel() const { return _title; }
    QLabel* countLabel() const { return _count; }
    QWidget* countSpinner() const { return _spinner; }
    KitGlyphButton* sortButton() const { return _sort; }
    StatTopItemsGrid* grid() const { return _grid; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitGrid();

    bool _shown = false;
    bool _pending = false;
    int _topMargin = 0;
    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    QWidget* _spinner = nullptr;
    KitGlyphButton* _sort = nullptr;
    StatTopItemsGrid* _grid = nullptr;
};
