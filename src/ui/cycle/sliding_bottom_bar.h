#pragma once

#include <QtCore/QObject>

class QAbstractScrollArea;
class QPropertyAnimation;
class QWidget;

// The bottom bar of the two cycle lists: it slides down out of view (250 ms) while the list is
// scrolled towards its end and back when it is scrolled back.
class SlidingBottomBar : public QObject {
    Q_OBJECT
public:
    SlidingBottomBar(QWidget* bar, QAbstractScrollArea* list);
    void slide(bool visible);

private:
    QWidget* _bar;
    QPropertyAnimation* _slide;
    bool _shown = true;
};
