/*
 * Reads and switches the stored region mark, with a copy kept in memory so that the settings are
 * read once and not at each question. A switch writes the settings first, then replaces the kept
 * copy, and only then drops the HTTP client and logs the change.
 */
#include "utils/image_host_config.h"

#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/kv.h"

#include <QtCore/QLocale>
#include <optional>

namespace image_host_config_impl {

std::optional<QString>& keptMark() {
    static std::optional<QString> mark;
    return mark;
}

} // namespace image_host_config_impl

using namespace image_host_config_impl;

QString ImageHostConfig::getLocationConfig() {
    auto& mark = keptMark();
    // A missing setting is kept as an empty string, which differs from an unset optional, so it is
    // not looked up again.
    if (!mark) mark = KV::getSysString(kLocationKey, {.def = QString()}).value_or(QString());
    return *mark;
}

bool ImageHostConfig::isOverseas() { return !getLocationConfig().isEmpty(); }

bool ImageHostConfig::updateLocation(bool overseas) {
    // Read before the kept mark is replaced below, since the log entry needs both marks.
    const QString oldMark = getLocationConfig();
    const std::optional<QString> newMark =
        overseas ? std::optional<QString>(QString::fromLatin1(kOverseasMark)) : std::nullopt;
    const bool stored = KV::saveSysString(kLocationKey, newMark);
    // For mainland China nothing is kept, so the next read takes the stored (absent) mark.
    keptMark() = newMark;
    ports::dropSharedHttpClient();
    ports::logSwitchLocation(oldMark, newMark);
    return stored;
}

QString ImageHostConfig::getLocationName() {
    return isOverseas() ? S::of().location_option_overseas() : S::of().location_option_china();
}

bool ImageHostConfig::maybeOverseas(const QString& localeName) {
    // "zh_CN" gives false, "en_US" gives true.
    return QLocale(localeName).territory() != QLocale::China;
}

bool ImageHostConfig::maybeOverseas() { return QLocale::system().territory() != QLocale::China; }

void ImageHostConfig::resetForTest() { keptMark().reset(); }
