#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <deque>
#include <functional>

class QWidget;

// The home page's start-up task: one second after the page starts, while it is still shown, the
// change log of a new build, then the remote configuration with its notice or new version.
namespace home_startup_tasks {

void schedule(QWidget* homePage);

// Start-up dialogs one at a time, in the order they are asked for: each opens when the one before
// it has closed. An opener gives the route it opened (0: nothing opened, the next one follows).
class DialogQueue : public QObject {
    Q_OBJECT
public:
    explicit DialogQueue(QWidget* page);
    void add(std::function<int()> open);
    // The route of the queue that is open now (0 for none).
    int openRoute() const { return _open; }

private:
    void openNext();
    QPointer<QWidget> _page;
    std::deque<std::function<int()>> _waiting;
    int _open = 0;
    bool _watching = false;
};

} // namespace home_startup_tasks
