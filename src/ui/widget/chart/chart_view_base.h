#pragma once

#include "ui/widget/chart/chart_data_logic.h"

#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;
class QPainter;

namespace chart {

// A chart colour in the theme shown now (bill colours by the money-colour switch).
QColor resolveColor(const QWidget* context, const ChartColor& c);
// The window's chart ratio: 3 on desktop, 3.2 on a tablet or in landscape, else 16:9.
double defaultChartRatio(const QWidget* context);

// The frame of the painted charts: a touched index that follows hover, press and the keyboard
// (Left/Right/Home/End, Escape clears), a 150 ms linear change, the focus ring, and an accessible
// description that is the touched item's tooltip. Repaints on theme, language and money-colour
// changes.
class ChartViewBase : public QWidget {
    Q_OBJECT
public:
    explicit ChartViewBase(QWidget* parent = nullptr);
    ~ChartViewBase() override;

    int touchedIndex() const { return _touched; }
    // Moves the touch (-1 clears); tells onTouched when it changed.
    void setTouchedIndex(int index);
    // Ends a running change at once (tests paint the final state).
    void finishAnimation();
    std::function<void(int)> onTouched;

    QSize sizeHint() const override { return {320, 120}; }
    QSize minimumSizeHint() const override { return {80, 48}; }

protected:
    virtual int itemCount() const = 0;
    virtual int itemAt(const QPointF& pos) const = 0;
    virtual QString tooltipOf(int index) const = 0;
    // 0 .. 1 while the touch changes; 1 at rest.
    double progress() const { return _progress; }
    int previousTouched() const { return _previous; }
    void setAnimationMs(int ms) { _animationMs = ms; }
    // Paints a tooltip box with its text above anchor, kept inside bounds.
    void paintTooltip(QPainter& p, const QString& text, const QPointF& anchor, const TooltipStyle& style,
                      const QRectF& bounds) const;
    void paintFocusRing(QPainter& p) const;
    // Horizontal grid lines, border lines and the left axis titles of a plot of that value range.
    void paintGrid(QPainter& p, const QRectF& plot, double lo, double hi, const GridLines& grid) const;
    void paintBorders(QPainter& p, const QRectF& plot, const Borders& b) const;
    void paintLeftTitles(QPainter& p, const QRectF& plot, double lo, double hi, const SideTitles& t) const;
    void paintTitle(QPainter& p, const QString& text, const QRectF& box, Qt::Alignment align, double size,
                    const QColor& color, bool bold = false) const;

    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    // Tells screen readers the touched item's tooltip (again after new data under the same touch).
    void announce();

private:
    int _touched = -1;
    int _previous = -1;
    double _progress = 1;
    int _animationMs = 150;
    QVariantAnimation* _animation = nullptr;
    quint64 _moneyToken = 0;
};

} // namespace chart
