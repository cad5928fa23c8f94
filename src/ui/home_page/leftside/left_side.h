#pragma once

#include "logic/state/home_state_provider.h"
#include "ui/base/base_state.h"
#include "ui/home_page/leftside/left_side_logic.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtCore/QPointer>
#include <functional>

class QLabel;
class QVBoxLayout;
class IconView;
class User;

// One entry of the home menu: the desktop tile (tinted when selected) or the drawer row.
class LeftSideItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    LeftSideItemWidget(const left_side_logic::MenuEntry& entry, bool drawer, std::function<void(const QString&)> onTap,
                       QWidget* parent = nullptr);
    const left_side_logic::MenuEntry& entry() const { return _entry; }
    QColor shownTint() const;

private:
    void restyle();
    left_side_logic::MenuEntry _entry;
    bool _drawer;
    IconView* _icon = nullptr;
    QLabel* _title = nullptr;
};

// The menu's header: the signed-in user's avatar, name and days of use (a tap, Enter or Space
// opens the profile), or an empty area without a user.
class LeftSideHeaderPC : public ZVTapRow {
    Q_OBJECT
public:
    explicit LeftSideHeaderPC(const User* user, QWidget* parent = nullptr);
};

// The header of the drawer: the signed-in user (a tap opens the profile) or "Not Logged In" (a
// tap opens the sign-in page).
class LeftSideHeaderMobile : public PressableWidget {
    Q_OBJECT
public:
    explicit LeftSideHeaderMobile(QWidget* parent = nullptr);
};

// What both menus share: the entries of their form, rebuilt on sign-in changes and profile
// refreshes.
class BaseLeftSide : public BasePage {
    Q_OBJECT
public:
    explicit BaseLeftSide(left_side_logic::MenuForm form, QWidget* parent = nullptr);
    QList<LeftSideItemWidget*> items() const;
    // Sets the pane key.
    static void onTabIndex(const QString& key);
    void rebuild();

protected:
    std::optional<Handlers> initEventBus() override;
    virtual QWidget* buildHeader() = 0;
    virtual void onEntryTap(const QString& key) = 0;

private:
    left_side_logic::MenuForm _form;
    QVBoxLayout* _column = nullptr;
    std::shared_ptr<home_providers::BoolState> _assetSwitch;
    std::shared_ptr<home_providers::BoolState> _baoxiaoSwitch;
};

// The desktop and tablet menu beside the right pane; a tap sets the pane key, switching the book
// returns it to "bills".
class PcLeftSide : public BaseLeftSide {
    Q_OBJECT
public:
    explicit PcLeftSide(bool desktop, QWidget* parent = nullptr);

protected:
    std::optional<Handlers> initEventBus() override;
    QWidget* buildHeader() override;
    void onEntryTap(const QString& key) override;
};

// The phone drawer: an entry closes the drawer it sits in and opens its page over the home page.
class MobileLeftSide : public BaseLeftSide {
    Q_OBJECT
public:
    explicit MobileLeftSide(QWidget* parent = nullptr);

protected:
    QWidget* buildHeader() override;
    void onEntryTap(const QString& key) override;
};

// Opens the drawer at the leading edge of the window.
void showHomeDrawer(const QWidget* context);

// The right pane: the page of the pane key, made anew on each change; "bills" is the home of the
// window's form, an unknown key a plain blue area.
class MainRightContentDelegate : public QWidget {
    Q_OBJECT
public:
    explicit MainRightContentDelegate(QWidget* parent = nullptr);

private:
    void rebuild();
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _page;
    QString _key;
};

// The "bills" pane by width and orientation: the desktop home, the tablet home in portrait
// tablet windows, nothing in portrait phone windows.
class MainRightSide : public QWidget {
    Q_OBJECT
public:
    enum class Choice { None, PC, Tablet };
    explicit MainRightSide(QWidget* parent = nullptr);
    static Choice choiceFor(QSize window);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void relayout();
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _page;
    QPointer<QWidget> _watched;
    Choice _choice = Choice::None;
    bool _built = false;
};
