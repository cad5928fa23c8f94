#pragma once

#include <QtWidgets/QLayout>

// Lays its items out in a row, starting a new row where the next one would not fit; the
// height follows the width.
class ZVWrapLayout : public QLayout {
public:
    ZVWrapLayout(int hSpacing, int vSpacing, QWidget* parent = nullptr);
    ~ZVWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> _items;
    int _h;
    int _v;
};
