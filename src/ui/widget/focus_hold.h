#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class Navigator;

// Keeps a text field from taking the focus while a picker, sheet or dialog opened from its form is
// up, and for kReleaseMs after the last of them has closed, so that closing one does not hand the
// focus (and the keyboard) back to the field.
class FocusHold : public QObject {
    Q_OBJECT
public:
    static constexpr int kReleaseMs = 300;

    explicit FocusHold(QWidget* field);

    // Takes the focus away; call it just before opening the route. Without a route to wait for
    // (nothing opened, no navigator) the hold ends kReleaseMs later.
    void hold(const QWidget* context);
    bool holding() const { return _held; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void releaseWhenClear();
    void release();

    QPointer<QWidget> _field;
    QPointer<Navigator> _nav;
    Qt::FocusPolicy _policy = Qt::StrongFocus;
    int _baseDepth = 0;
    bool _held = false;
    QTimer _release;
};
