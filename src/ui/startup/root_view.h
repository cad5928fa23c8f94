#pragma once

#include <QtCore/QPointer>

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class Navigator;
class QLabel;
class RootStateLogic;

// The root view inside the window: one navigator holding the home page and every route, the
// lock page laid over all of it while the program is locked, and a frame-rate overlay while the
// labs switch (stored as "enable_fps") is on. Theme changes cross-fade over 200 ms.
class RootView : public QWidget {
    Q_OBJECT
public:
    // Makes the lock page; it calls done(true) after an unlock, done(false) when it failed.
    using LockPageFactory = std::function<QWidget*(std::function<void(bool)> done)>;
    static constexpr int kThemeFadeMs = 200;

    static void setLockPageFactory(LockPageFactory factory);

    explicit RootView(RootStateLogic* state, QWidget* parent = nullptr);
    ~RootView() override;

    Navigator* navigator() const { return _navigator; }
    void setHomePage(QWidget* page);

    // Shows or hides the lock as the state says.
    void rebuild();
    bool isLocked() const { return _cover != nullptr; }
    QWidget* lockCover() const { return _cover; }
    QWidget* fpsOverlay() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLock();
    void hideLock();
    void fadeTheme();
    void applyLocale();
    void applyFps();
    void placeFps();

    RootStateLogic* _state;
    Navigator* _navigator = nullptr;
    QWidget* _cover = nullptr;
    QWidget* _fps = nullptr;
    QPointer<QWidget> _fpsWindow; // whose repaints the overlay counts
    QColor _lastCanvas;
};
