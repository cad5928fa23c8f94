#pragma once

#include "ui/base/base_state.h"

#include <QtGui/QImage>
#include <functional>

class Navigator;

// The lock page laid over every route: the blurred program under the card colour and the panel of
// the lock type. Sheets it opens stay inside it; Escape and clicks change nothing. Calls back with
// true once the user got through, false when a check failed (the page stays).
class LocalAuthPage : public BasePage {
    Q_OBJECT
public:
    explicit LocalAuthPage(std::function<void(bool)> callback, QWidget* parent = nullptr);

    // The program under the lock, shown only blurred; taken from the root view when shown.
    void setBackdrop(const QImage& picture);

    // The root view's lock page (app start-up installs it there); nullptr when no lock is set.
    static QWidget* makeLockPage(std::function<void(bool)> done);

    std::optional<Handlers> initEventBus() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Backdrop;
    QWidget* buildContent();
    void _authCallback(bool success);

    std::function<void(bool)> _callback;
    Backdrop* _backdrop = nullptr;
    Navigator* _nav = nullptr;
    QWidget* _content = nullptr;
    bool _backdropTaken = false;
};
