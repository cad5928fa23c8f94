#pragma once

#include "bean/json_utils.h"

// Parses a JSON literal written in a test.
inline Json J(const char* text) { return Json::parse(text); }
