#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class OffsetAnimation;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class SlideTransition;

// The frame of a drop-down filter panel: a box of the card colour with rounded bottom corners
// around the panel's content. With a slide animation it sits in a slide transition (host())
// and fades in and out over 250 ms with setOpen; while closed and still, the host is hidden so
// it takes no taps. Without one (a sheet) it is shown as it is.
class BaseFilterPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;

    explicit BaseFilterPanel(OffsetAnimation* slide = nullptr, QWidget* parent = nullptr);
    ~BaseFilterPanel() override;

    // What the owner places: the slide transition, or the panel itself without one.
    QWidget* host();
    void setOpen(bool open);
    bool isOpen() const { return _open; }
    double opacity() const;

protected:
    // The panel's own content; built once by build().
    virtual QWidget* buildContent() = 0;
    // Places the content; the subclass calls it at the end of its constructor.
    void build();
    void paintEvent(QPaintEvent*) override;

private:
    void settle();

    OffsetAnimation* _slide = nullptr;
    SlideTransition* _host = nullptr;
    QWidget* _content = nullptr;
    QGraphicsOpacityEffect* _effect = nullptr;
    QPointer<QPropertyAnimation> _fade;
    bool _open = false;
};
