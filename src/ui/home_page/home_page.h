#pragma once

#include "responsive/responsive.h"
#include "ui/base/base_state.h"

#include <QtCore/QPointer>

class QVBoxLayout;

// The account-upgrade notice, shown instead of the home while a stored login has an empty
// token: its button signs out and opens the sign-in page.
class TokenRefreshCompatWidget : public QWidget {
    Q_OBJECT
public:
    explicit TokenRefreshCompatWidget(QWidget* parent = nullptr);
};

// The three forms of the home page by window width: only the form shown is built, and the one
// left is deleted.
class HomeForms : public ResponsiveView {
    Q_OBJECT
public:
    enum class Form { None, Desktop, Tablet, Phone };
    explicit HomeForms(QWidget* parent = nullptr);
    Form form() const { return _form; }

protected:
    void formChanged() override;

private:
    QPointer<QWidget> _content;
    Form _form = Form::None;
};

// The menu beside the right pane (desktop and tablet forms).
class HomeSplitForm : public QWidget {
    Q_OBJECT
public:
    explicit HomeSplitForm(bool desktop, QWidget* parent = nullptr);
};

// The root page: the account-upgrade notice while a stored login has an empty token, else the
// form of the window's width. Runs the start-up tasks one second after it is made.
class HomePage : public BasePage {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    QWidget* content() const { return _content; }
    HomeForms* forms() const;
    void rebuild();

protected:
    std::optional<Handlers> initEventBus() override;

private:
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _content;
    bool _notice = false;
};
