/*
 * Registers the builder for the menu page "saving_plan"; each call makes a new SavingPlanHomePage
 * without a parent, ignoring the arguments.
 */
#include "ui/savingplan/saving_plan_screens.h"

#include "logic/doors/home_routes.h"
#include "ui/savingplan/home/saving_plan_home_page.h"

#include <QtWidgets/QWidget>

namespace saving_plan_screens {

void install() {
    home_routes::registerPage(QStringLiteral("saving_plan"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new SavingPlanHomePage; });
}

} // namespace saving_plan_screens
