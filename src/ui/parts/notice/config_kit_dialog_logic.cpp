#include "ui/parts/notice/config_kit_dialog_logic.h"

#include "configkit/config_kit_data.h"
#include "generated/s.h"
#include "utils/kv.h"

namespace config_kit_dialog_logic {

QString versionTitle(const UpgradeVersionInfo& version) {
    return version.title && !version.title->isEmpty() ? *version.title : S::of().upgrade_title();
}

QString versionLine(const UpgradeVersionInfo& version) {
    return version.versionName + QLatin1Char('-') + QString::number(version.versionCode);
}

QStringList changeLines(const UpgradeVersionInfo& version) { return version.changeLogs.mid(0, kMaxChangeLines); }

void declineVersion(int versionCode) { KV::saveSysBool(configkit_keys::ignoreVersionKey(versionCode), true); }

bool isVersionDeclined(int versionCode) {
    return KV::getSysInt(configkit_keys::ignoreVersionKey(versionCode)).value_or(0) == 1;
}

QString noticeLinkTitle(const ConfigKitNotice& notice) {
    if (!notice.gotoUrl || notice.gotoUrl->isEmpty()) return {};
    return notice.gotoTitle && !notice.gotoTitle->isEmpty() ? *notice.gotoTitle : S::of().common_see_more();
}

} // namespace config_kit_dialog_logic
