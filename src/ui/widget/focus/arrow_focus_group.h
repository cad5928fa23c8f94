#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

// Arrow keys between the cells of a grid: Left and Right step through the cells in their order,
// Up and Down go to the nearest cell of the row above or below. An arrow on the entry widget
// (the sheet that holds the grid) goes to the first cell. Cells are added in reading order.
class ArrowFocusGroup : public QObject {
    Q_OBJECT
public:
    explicit ArrowFocusGroup(QWidget* entry);
    void add(QWidget* cell);
    void clear();
    QList<QWidget*> cells() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* target(int from, int key) const;
    QPointer<QWidget> _entry;
    QList<QPointer<QWidget>> _cells;
};
