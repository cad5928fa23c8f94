// The layout checker of the screenshot tests, built into this area's executable.
#include "ui/layout_check_fixture.cpp"
