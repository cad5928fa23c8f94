#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace home_page_initer {

// When the signed-in user's gate (gates::clientConfigs) has expired: the client initialisation call, then the server
// switches, the user record (announced only with notify) and the per-user switches of its
// answer, then the gate. Failures are logged.
QCoro::Task<void> refresh_client_configs(bool notify);

} // namespace home_page_initer
