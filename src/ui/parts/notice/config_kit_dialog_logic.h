#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

struct ConfigKitNotice;
struct UpgradeVersionInfo;

// What the notice and new-version dialogs show and store.
namespace config_kit_dialog_logic {

inline constexpr int kMaxChangeLines = 6;

// The record's title, or "New Version Incoming!".
QString versionTitle(const UpgradeVersionInfo& version);
// "4.3.7-1400"
QString versionLine(const UpgradeVersionInfo& version);
// The first six change lines.
QStringList changeLines(const UpgradeVersionInfo& version);
// "Not Now": this version code is not offered again.
void declineVersion(int versionCode);
bool isVersionDeclined(int versionCode);
// The link button's text; empty when the notice has no link (Close alone then).
QString noticeLinkTitle(const ConfigKitNotice& notice);

} // namespace config_kit_dialog_logic
