#pragma once

#include "bean/tag.h"
#include "support/standin_fixture.h"

// The tag tests run on the stand-in fixture as it is.
using TagsTest = StandinTest;
