#pragma once

#include "standin_server.h"

#include <optional>
#include <string>

// The stand-in of the feedback service (the client's "/api/v2"), and hooks that play its staff.
namespace standin {

class Store;

void registerFeedbackRoutes(StandinServer& server);
// Makes the service's tables where they are missing.
void ensureFeedbackSchema(Store& store);
// The project key and secret every request must be signed with; none set refuses every request.
void setPelloraKeys(Store& store, const std::string& key, const std::string& secret);
// Stores a feedback record as the service would show it (missing fields get defaults: reviewed,
// made now, by "someone"); returns its id. "createdMs" orders the lists.
std::string putFeedback(Store& store, Json feedback);
// A comment (a reply when parentId is given); staff comments carry the official mark and mark the
// feedback as replied. Returns its id.
std::string commentOn(Store& store, const std::string& feedbackId, const Json& author, const std::string& content,
                      const std::optional<std::string>& parentId = std::nullopt, bool staff = false,
                      const Json& attachments = nullptr);
void setPelloraConfig(Store& store, const Json& config);
// Stores a file as if uploaded; returns its path under the stand-in's address ("pellora/files/<name>").
std::string putPelloraFile(Store& store, const std::string& name, const std::string& bytes);

// The id of the seeded record with more than a page of comments.
inline constexpr const char* kDemoFeedbackId = "fb_demo_board";

// The demo records, once per file: 25 public ones and one of the demo user's own.
void seedDemoFeedback(Store& store, const std::string& demoUid, const std::string& demoName, long long nowMs);

} // namespace standin
