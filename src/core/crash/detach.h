#pragma once

// The detached-task helper lives on the ground floor now; this name still reaches it.
#include "utils/crash/detach.h"
