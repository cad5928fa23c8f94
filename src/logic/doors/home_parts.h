#pragma once

#include <functional>

class QWidget;

// Pieces of other areas that the home lists show, and the sign-in page that the home's notice
// of an expired sign-in opens; filled by installScreenParts(). An empty part takes no room.
struct HomeParts {
    // The welcome card that invites a signed-out user to sign in or to try the program.
    std::function<QWidget*()> welcomeCard;
    // The one-line sign-in hint of the phone list.
    std::function<QWidget*(QWidget* context)> signInHint;
    // The card that starts a user's first sync and shows its progress.
    std::function<QWidget*()> syncEntry;
    // The server's announcement banner.
    std::function<QWidget*()> activityBanner;
    // The sign-in page.
    std::function<void(QWidget* context)> openSignIn;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("welcomeCard", bool(welcomeCard));
        f("signInHint", bool(signInHint));
        f("syncEntry", bool(syncEntry));
        f("activityBanner", bool(activityBanner));
        f("openSignIn", bool(openSignIn));
    }
};
HomeParts& homeParts();
