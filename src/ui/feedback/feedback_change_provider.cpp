/*
 * Makes each of two separate channels on first use and never deletes it.
 */
#include "ui/feedback/feedback_change_provider.h"

FeedbackChannel& refreshFeedbackProvider() {
    static FeedbackChannel* c = new FeedbackChannel();
    return *c;
}

FeedbackChannel& submitFeedbackProvider() {
    static FeedbackChannel* c = new FeedbackChannel();
    return *c;
}
