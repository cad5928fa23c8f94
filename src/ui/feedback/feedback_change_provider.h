#pragma once

#include "pellora_client/pellora_models.h"
#include "utils/state/state.h"

#include <memory>
#include <optional>

// A process-wide channel of feedback records: a page sets the record it changed or made, and
// the lists that listen hear it. It keeps its last value; a listener hears only what is set
// while it listens.
class FeedbackChannel : public StateNode {
public:
    const std::optional<pellora::Feedback>& value() const { return _value; }
    void set(std::optional<pellora::Feedback> f) {
        _value = std::move(f);
        emit changed();
    }

private:
    std::optional<pellora::Feedback> _value;
};

// A record the detail page changed (a new comment count).
FeedbackChannel& refreshFeedbackProvider();
// A record the submit page made.
FeedbackChannel& submitFeedbackProvider();
