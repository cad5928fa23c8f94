#pragma once

// The program's one wiring point: installs every service of the registry (utils/core_ports.h)
// with the program's own implementations. Called once, by main(), before anything asks for one.
void installServices();

// The screen parts that kit pages make through their slots: the avatar control of sign-up and the
// profile. Part of installServices(); the test services install the same. Safe to call again.
void installScreenParts();
