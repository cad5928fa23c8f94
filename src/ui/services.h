#pragma once

// The program's one wiring point: installs every service of the registry (core/global/core_ports.h)
// with the program's own implementations. Called once, by main(), before anything asks for one.
void installServices();
