#pragma once

#include <QtWidgets/QWidget>

namespace chart {

// Holds one chart at a fixed width-to-height ratio (0: the window's chart ratio), with insets.
class ChartAspectBox : public QWidget {
    Q_OBJECT
public:
    ChartAspectBox(QWidget* child, double ratio, QMargins insets = {}, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    double ratio() const;
    // The ratio it was given (0: the window's).
    double givenRatio() const { return _ratio; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* _child;
    double _ratio;
    QMargins _insets;
};

} // namespace chart
