#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QString>
#include <functional>

class QWidget;

// The feedback pages other screens open: the submit page (with a text to start from) and the
// detail page of a record. Empty until their screens install them; the controls that open them
// stay hidden (or take no tap) meanwhile.
struct FeedbackDoors {
    std::function<void(const QWidget* context, const QString& initialText)> openSubmit;
    std::function<void(const QWidget* context, const pellora::Feedback& feedback)> openDetail;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("openSubmit", bool(openSubmit));
        f("openDetail", bool(openDetail));
    }
};
FeedbackDoors& feedbackDoors();
