/*
 * Registers the wallet under the page key "cards"; the builder creates a new CardManage whenever
 * it runs.
 */
#include "ui/card/card_screens.h"

#include "logic/doors/home_routes.h"
#include "ui/card/list/card_manage.h"

namespace card_screens {

void install() {
    home_routes::registerPage(QStringLiteral("cards"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new CardManage; });
}

} // namespace card_screens
