/*
 * Answers what records ask about user, book and currency by passing each question on to the
 * services, keeping no copy of the answers here.
 */
#include "bean/bean_env.h"

#include "utils/core_ports.h"
#include "utils/money_display_config.h"
#include "utils/record_ids.h"
#include "utils/session.h"

namespace BeanEnv {

qint64 currentBookId() {
    const auto* b = ports::find<ports::CurrentBook>();
    return b ? b->currentBookId() : -1;
}

QString baseCurrency() { return MoneyDisplayConfig::baseCurrency(); }

QString loginUserId() { return Session::userId(); }

bool isSignedIn() { return !loginUserId().isEmpty(); }

qint64 generateId() { return functions::generateId(); }

} // namespace BeanEnv
