#pragma once

#include "pellora_client/pellora_models.h"
#include "utils/state/state.h"

namespace QCoro {
template <typename T>
class Task;
}

// The feedback project's configuration that the submit page and the comment input share: read
// from the system setting "pellora_project_config", fetched again when that is missing or older
// than two hours. Made when the first screen watches it and dropped when none does.
using ProjectConfigProvider = AsyncProvider<pellora::ProjectConfig>;
AutoDisposeProvider<ProjectConfigProvider>& projectConfigProvider();

namespace project_config {

inline constexpr const char* kStoreKey = "pellora_project_config";

// The stored configuration, then the service's when due; the built-in default when neither is
// known. Never throws.
QCoro::Task<pellora::ProjectConfig> load();
// What screens use: the value's data, else (loading or failed) the built-in default.
pellora::ProjectConfig configOrDefault(const AsyncValue<pellora::ProjectConfig>& v);

} // namespace project_config
