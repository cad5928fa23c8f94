#pragma once

#include "utils/core_ports.h"

class User;

// Gives the feedback client the installation's configuration and the user it speaks for.
class PelloraHelper : public ports::Feedback {
public:
    static PelloraHelper& instance();
    // No user (or one without id or name) speaks as nobody: empty id and name, no avatar.
    QCoro::Task<void> init(const User* user) override;
};
