#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class CupertinoSegItem;
class QVariantAnimation;

// A sliding segmented control: a rounded track with a white thumb under the chosen segment, whose
// label is dark on it in either theme. The owner holds the choice: a tap or Enter/Space on the
// key cursor reports another segment than the chosen one through onValueChanged, and the owner calls setSelected. Left
// and right arrows move the key cursor (drawn as a ring while focused).
class SlidingSegmentedControl : public QWidget {
    Q_OBJECT
public:
    SlidingSegmentedControl(QList<CupertinoSegItem*> segments, int selected, std::function<void(int)> onValueChanged,
                            QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return _selected; }
    QList<CupertinoSegItem*> segments() const { return _segments; }
    QRectF thumbRect() const;
    QRect segmentRect(int index) const;

    // Each segment as wide as the widest label; narrower rooms squeeze the labels (two lines, a
    // smaller text), down to the widest word of a label in every segment.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Taller when a squeezed label breaks into two lines.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    void recolor();
    int segmentAt(const QPoint& p) const;
    QList<CupertinoSegItem*> _segments;
    int _selected;
    int _cursor;
    int _pressed = -1;
    double _thumbPos; // the thumb's segment position, animated between indexes
    QVariantAnimation* _anim;
    std::function<void(int)> _onValueChanged;
};
