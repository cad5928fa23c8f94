#include "ui/layout_check_fixture.cpp"
