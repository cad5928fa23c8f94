#pragma once

#include "ui/base/base_state.h"
#include "ui/icons/icon_view.h"
#include "ui/settings/settings_switch_logic.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <memory>
#include <optional>

class QVBoxLayout;
class QLabel;
class ZVAppBar;
class ZVListTile;
class ZVSwitchWidget;

// The leading picture of a settings row: the icon table's entry "<key>.svg" in its own colour.
class SettingsItemIcons : public IconView {
    Q_OBJECT
public:
    explicit SettingsItemIcons(const QString& key, QWidget* parent = nullptr);

private:
    QString _key;
};

// The settings list: the groups of rows, the version, filing-number, device and debug lines.
// In the desktop form (isPC) its navigation rows change the right pane instead of opening pages.
class SettingsPageContent : public BasePage {
    Q_OBJECT
public:
    explicit SettingsPageContent(bool isPC, QWidget* parent = nullptr);
    ~SettingsPageContent() override;

    // The stored switches are read this long after the page starts (tests shorten it).
    static void setStartDelayForTest(std::optional<int> ms);
    static int startDelayMs();

    bool isPC() const { return _isPC; }
    bool loaded() const { return _loaded; }
    // A row by its key ("theme", "asset", "export", ...); null when it is not shown.
    ZVListTile* row(const QString& key) const { return _rows.value(key); }
    ZVSwitchWidget* switchOf(const QString& key) const { return _switches.value(key); }
    QStringList rowKeys() const { return _order; }
    QString deviceText() const;

    // The dialogs of the theme, the language and the amount colours.
    void showThemeOption();
    void gotoLanguageSettings();
    void showMoneyColorOption();
    void showSecuritySheet();
    // Theme id: "white", "dblack", or empty to follow the platform.
    void setTheme(const QString& id);
    static QString getThemeName();
    void setLanguage(const QString& language, const std::optional<QString>& country);

    void rebuild();

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void finishStart();
    void navigate(const QString& paneKey, const std::function<void()>& openPage);
    ZVListTile* addRow(QVBoxLayout* group, const QString& key, const QString& icon, const QString& title,
                       const std::optional<QString>& sub, QWidget* trailing, std::function<void()> onTap);
    ZVListTile* addSwitch(QVBoxLayout* group, const QString& key, const QString& icon, const QString& title,
                          const std::optional<QString>& sub, bool value, std::function<void()> toggle);
    void endGroup(QVBoxLayout* group);
    QVBoxLayout* beginGroup();

    bool _isPC;
    bool _loaded = false;
    std::optional<QString> _version;
    settings_switches::PageSwitches _values;
    QVBoxLayout* _page = nullptr;
    QVBoxLayout* _list = nullptr;
    QWidget* _placeholder = nullptr;
    QWidget* _content = nullptr;
    ZVAppBar* _bar = nullptr;
    QMetaObject::Connection _restoreScroll; // brings the scroll position back after a rebuild
    QMetaObject::Connection _userScroll;    // until the user scrolls
    QWidget* _device = nullptr;
    QHash<QString, ZVListTile*> _rows;
    QHash<QString, ZVSwitchWidget*> _switches;
    QStringList _order;
    QList<ZVListTile*> _groupRows;
    std::shared_ptr<settings_switches::PaneKey> _pane;
};

// The desktop form: the list at the left (flex 2) and, while a pane key is set, its page at the
// right (flex 3).
class SettingsPagePCDelegate : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPagePCDelegate(QWidget* parent = nullptr);
    SettingsPageContent* list() const { return _list; }
    QWidget* pane() const { return _paneWidget; }
    QString paneKey() const;
    // The page of a pane key; other keys give the cross-platform page.
    static QWidget* buildPane(const QString& key);

private:
    void showPane();
    SettingsPageContent* _list = nullptr;
    QWidget* _paneWidget = nullptr;
    QString _shownKey;
    std::shared_ptr<settings_switches::PaneKey> _pane;
};

// The settings page: the two-pane form from 1100 wide, else the list alone.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    // Pushed as a page (the currency fields of the asset and saving-plan forms, the menu on
    // phones, the link "open_setting").
    static void open(const QWidget* context);
    // The menu page "settings" and the links "open_setting" and "open_lab"; once, by the wiring point.
    static void install();

    SettingsPageContent* content() const;
    SettingsPagePCDelegate* desktop() const { return _desktop; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void relayout();
    QVBoxLayout* _col = nullptr;
    QPointer<QWidget> _child;
    SettingsPagePCDelegate* _desktop = nullptr;
    SettingsPageContent* _mobile = nullptr;
    std::optional<bool> _form;
};
