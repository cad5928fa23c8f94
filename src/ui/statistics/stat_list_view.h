#pragma once

#include "bean/stat/time_range_statistics.h"
#include "ui/statistics/stat_list_logic.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

class QPainter;

#include <optional>

namespace stat_row_paint {
// One category row: icon, name and share, amount, the badge against the period before, the bar.
struct CategoryLook {
    const CategoryStat& stat;
    int side = 0;
    int colorIndex = 0;
    double value = 0;
    double total = 0;
    std::optional<double> previous;
    QString sign;
    bool first = false;
    bool last = false;
    bool focused = false;
};
// `repaint` is updated when the category's picture arrives.
void paintCategory(QPainter& p, const QRect& r, const CategoryLook& look, QWidget* repaint);
constexpr int kCategoryHeight = 60;
} // namespace stat_row_paint

// The painted rows of the statistics list below its header cards: the category rows of the side
// shown, the report's header and rows, and the entry to every bill of the period.
class StatRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        stat_list::RowKind kind;
        int index = -1;
        bool last = false;
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes the rows of the result for the side; the positions say which are shown.
    void setResult(const TimeRangeStatistics& result, int side, const QList<stat_list::Position>& positions,
                   const std::optional<QString>& currency);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Row& row(int i) const { return _rows.at(i); }
    const CategoryStat& category(int index) const { return _categories.at(index); }
    const TimeGroupStat& time(int index) const { return *_times.at(index); }
    int side() const { return _side; }
    double sideTotal() const { return _total; }
    const QString& sign() const { return _sign; }
    std::optional<double> previous(int index) const { return _previous.value(index); }
    const stat_list::TimeHeaderTitles& headerTitles() const { return _titles; }

    // The texts of a row, as painted (also its accessible text).
    QString textOf(int i) const;

private:
    QList<Row> _rows;
    QList<CategoryStat> _categories;
    QList<std::optional<double>> _previous;
    QList<std::shared_ptr<TimeGroupStat>> _times;
    stat_list::TimeHeaderTitles _titles;
    int _side = 0;
    double _total = 0;
    QString _sign;
};

class StatRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    StatRowDelegate(const StatRowsModel* model, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int heightOf(stat_list::RowKind kind);
    // Repainted when a category picture arrives.
    void setViewport(QWidget* viewport) { _viewport = viewport; }

private:
    void paintCategory(QPainter& p, const QRect& r, int row, bool focused) const;
    void paintTimeHeader(QPainter& p, const QRect& r) const;
    void paintTime(QPainter& p, const QRect& r, int row, bool focused) const;
    void paintAllRecords(QPainter& p, const QRect& r, bool focused) const;

    const StatRowsModel* _model;
    QPointer<QWidget> _viewport;
};
