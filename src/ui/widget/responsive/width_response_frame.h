#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

// Keeps a form readable on wide windows: the view is built once and centred at a share of the
// frame's width chosen by the window's form and orientation (desktop 40 % landscape, 60 %
// portrait; tablet 60 % / 80 %; mobile the full width).
class WidthResponsiveFrame : public QWidget {
    Q_OBJECT
public:
    explicit WidthResponsiveFrame(const std::function<QWidget*(QWidget* context)>& builder, QWidget* parent = nullptr);

    QWidget* view() const { return _view; }
    // The share of the available width the view takes in a window of this size.
    static double widthFactor(QSize windowSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    void watchWindow();
    QWidget* _view = nullptr;
    QPointer<QWidget> _watched;
};
