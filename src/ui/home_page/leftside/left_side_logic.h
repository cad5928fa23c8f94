#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

// The entries of the home menu: the desktop and tablet menu beside the right pane, and the
// phone drawer whose entries open pages on top.
namespace left_side_logic {

enum class MenuForm { Desktop, Tablet, Drawer };

struct MenuEntry {
    QString key;
    QString title;
    QString icon; // a picture name of the icon table
    bool selected = false;
    bool operator==(const MenuEntry&) const = default;
};

struct MenuInputs {
    bool signedIn = false;
    bool assetSwitch = true;
    bool baoxiaoSwitch = false;
    QString paneKey;
    // Whether the screen of a key is there to show; an entry without one is left out.
    std::function<bool(const QString& key)> registered;
};

QList<MenuEntry> entries(MenuForm form, const MenuInputs& in);

} // namespace left_side_logic
