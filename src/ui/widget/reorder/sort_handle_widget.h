#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// The drag handle of a sort page's row: the handle picture, 24 px in the hint colour, with 16 px
// at the sides and 2 above and below. In a ReorderableListView, pressing it and moving drags its
// row at once; Ctrl+Up/Down moves the row by one while it has focus.
class SortHandleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kImage = "assets/icons/ic_sort_drag_handle.svg";
    explicit SortHandleWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// "Hold the right button to drag and sort", small and centred, 12 px above and below.
class SortTipsWidget : public QLabel {
    Q_OBJECT
public:
    explicit SortTipsWidget(QWidget* parent = nullptr);
};
