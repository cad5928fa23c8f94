#pragma once

class QWidget;

// The home page's start-up task: one second after the page starts, while it is still shown, the
// change log of a new build, then the remote configuration with its notice or new version.
namespace home_startup_tasks {

void schedule(QWidget* homePage);

} // namespace home_startup_tasks
