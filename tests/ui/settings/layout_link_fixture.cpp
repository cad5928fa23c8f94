// The layout checker of the UI tests, built into this test program too.
#include "../layout_check_fixture.cpp"
