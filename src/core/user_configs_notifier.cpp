/*
 * Hands out one process-wide notifier, created on the first call.
 */
#include "core/user_configs_notifier.h"

UserConfigsNotifier& UserConfigsNotifier::instance() {
    static UserConfigsNotifier n;
    return n;
}
