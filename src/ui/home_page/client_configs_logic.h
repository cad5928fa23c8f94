#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace home_page_initer {

// Version of the stored application-wide configuration; missing means -1.
inline constexpr const char* kClientConfigVersionKey = "client_config_version";
// Set once the first client initialisation call got an answer.
inline constexpr const char* kAppHasInstalledKey = "app_has_installed";

// When the signed-in user's gate (gates::clientConfigs) has expired: the client initialisation call with the stored
// configuration version (and the first-install mark until one answer came), then the version and
// server switches, the user record (announced only with notify) and the per-user switches of its
// answer, then the gate. A failure (no answer, a version that is no number) is logged and skips
// the steps after it.
QCoro::Task<void> refresh_client_configs(bool notify);

} // namespace home_page_initer
