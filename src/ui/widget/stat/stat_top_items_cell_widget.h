#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>

// One cell of a grid of totals: a title over a value, both centred on one line. With a tap
// action it lies on a rounded surface of the card colour and takes Tab focus; without one it is
// inert and has no surface.
class StatTopItemsCellWidget : public PressableWidget {
    Q_OBJECT
public:
    StatTopItemsCellWidget(QString title, QString value, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString value() const { return _value; }
    bool tappable() const { return bool(_onTap); }
    // While pending, a bar stands where the value goes, of the value line's height.
    void setPending(bool pending);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _title;
    QString _value;
    std::function<void()> _onTap;
    bool _pending = false;
};

// Cells in rows of a number of columns, each cell's width over its height at a ratio (never
// lower than the cell needs), with a spacing (none unless set) between cells in both directions;
// as tall as its rows and never scrolling.
class StatTopItemsGrid : public QWidget {
    Q_OBJECT
public:
    explicit StatTopItemsGrid(QWidget* parent = nullptr);

    // Takes the cells (and their ownership); the old ones are deleted.
    void setCells(const QList<QWidget*>& cells);
    const QList<QWidget*>& cells() const { return _cells; }
    void setColumns(int columns, double ratio);
    int columns() const { return _columns; }
    void setSpacing(int spacing);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int rowHeight(int width) const;
    void place();

    QList<QWidget*> _cells;
    int _spacing = 0;
    int _columns = 2;
    double _ratio = 3;
};
