#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class QVariantAnimation;

// A row of dots under a pager, the current page's dot larger and in the secondary colour; the
// mark slides from dot to dot when the page changes. A press on a dot (mouse, Enter or Space)
// hands its index to onTap.
class DotPageIndicator : public QWidget {
    Q_OBJECT
public:
    DotPageIndicator(int count, std::function<void(int)> onTap, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const { return _current; }
    QList<QWidget*> dots() const { return _dots; }
    // How much each dot shows as the current one (0 to 1); mid-swap two dots share it.
    double markOf(int index) const;

private:
    int _current = 0;
    int _previous = 0;
    double _progress = 1; // of the swap from _previous to _current
    QList<QWidget*> _dots;
    QPointer<QVariantAnimation> _swap;
};
