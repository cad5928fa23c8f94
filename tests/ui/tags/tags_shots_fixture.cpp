// The layout checker of the UI tests, built into this area too.
#include "ui/layout_check_fixture.cpp"
