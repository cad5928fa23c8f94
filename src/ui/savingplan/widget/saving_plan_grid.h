#pragma once

#include <QtWidgets/QWidget>

// Cells in columns of one width, each row as high as the width over the ratio, or as its tallest
// cell needs when that is more. Tab runs through the cells in the order they were added.
class SavingPlanGrid : public QWidget {
    Q_OBJECT
public:
    SavingPlanGrid(int columns, double ratio, int spacing, QWidget* parent = nullptr);

    void setShape(int columns, double ratio);
    // Adds a cell; call relayout() once the cells are in.
    void addCell(QWidget* cell);
    void relayout();
    // Deletes every cell.
    void clear();
    int columns() const { return _columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int cellWidth(int w) const;
    int rowHeight(int w, int row) const;
    void place();
    int _columns;
    double _ratio;
    int _spacing;
    QList<QWidget*> _cells;
    mutable int _cachedWidth = -1;
    mutable int _cachedHeight = 0;
};
