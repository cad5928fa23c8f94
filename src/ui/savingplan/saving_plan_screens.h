#pragma once

// The door of the saving plan screens: the menu page "saving_plan".
namespace saving_plan_screens {

void install();

} // namespace saving_plan_screens
