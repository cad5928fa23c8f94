/*
 * Asks the installed service for the user id on each call and gives an empty string when none is
 * installed.
 */
#include "utils/session.h"

#include "utils/core_ports.h"

namespace session_impl {

class FixedUser final : public ports::SignedInUser {
public:
    QString id;
    QString userId() const override { return id; }
};

} // namespace session_impl

QString Session::userId() {
    const auto* s = ports::find<ports::SignedInUser>();
    return s ? s->userId() : QString();
}

void Session::setUserIdForTest(const QString& userId) {
    // Static, because the installed pointer must outlive this call.
    static session_impl::FixedUser fixed;
    fixed.id = userId;
    ports::install<ports::SignedInUser>(&fixed);
}
