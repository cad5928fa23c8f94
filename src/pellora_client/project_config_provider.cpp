/*
 * Supplies the feedback configuration from the stored copy, from the service when there is no copy
 * or the gate is open, and from the built-in default when both fail. Creating the provider starts
 * a detached load whose result is published under the run number taken from begin(). A successful
 * fetch updates the store and stamps the gate.
 */
#include "pellora_client/project_config_provider.h"

#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QLoggingCategory>
#include <qcoro/qcorotask.h>

namespace project_config_provider_impl {

Q_LOGGING_CATEGORY(lcProjectConfig, "zelvo.net")

std::optional<pellora::ProjectConfig> stored() {
    const std::optional<QString> text = KV::getSysString(QString::fromLatin1(project_config::kStoreKey));
    if (!text || text->isEmpty()) return std::nullopt;
    const auto j = json_input::parse(text->toUtf8(), "stored feedback configuration");
    try {
        if (!j.is_discarded()) return pellora::ProjectConfig::fromJson(j);
    } catch (const std::exception& e) {
        qCWarning(lcProjectConfig) << "stored feedback configuration unreadable:" << e.what();
    }
    // An unreadable copy counts as none, so the next fetch replaces it.
    return std::nullopt;
}

// The weak pointer keeps a running load from holding a dropped provider alive. If the provider is
// gone, its result is discarded, but a fetched configuration has already been stored.
QCoro::Task<void> run(std::weak_ptr<ProjectConfigProvider> weak, int run) {
    pellora::ProjectConfig value = co_await project_config::load();
    if (auto p = weak.lock()) p->setData(run, value);
}

} // namespace project_config_provider_impl

using namespace project_config_provider_impl;

AutoDisposeProvider<ProjectConfigProvider>& projectConfigProvider() {
    static AutoDisposeProvider<ProjectConfigProvider> p([] {
        auto provider = std::make_shared<ProjectConfigProvider>();
        const int r = provider->begin();
        detach(project_config_provider_impl::run(provider, r), QStringLiteral("feedback configuration"));
        return provider;
    });
    return p;
}

namespace project_config {

QCoro::Task<pellora::ProjectConfig> load() {
    std::optional<pellora::ProjectConfig> found = stored();
    if (!found || gateOpen(gates::feedbackProjectConfig)) {
        try {
            pellora::ProjectConfig fetched = co_await PelloraClient::instance().getProjectConfig();
            // Reached only after a successful fetch. A failed one leaves the gate unstamped and
            // found unchanged, so an older stored copy is still returned.
            KV::saveSysString(QString::fromLatin1(kStoreKey), QString::fromStdString(fetched.toJson().dump()));
            gateStamp(gates::feedbackProjectConfig);
            found = fetched;
        } catch (const std::exception& e) {
            qCWarning(lcProjectConfig).noquote() << "feedback configuration not fetched:" << pelloraErrorText(e);
        }
    }
    // Limits are corrected on the way out, so the store keeps the values as the service sent them.
    co_return found.value_or(pellora::ProjectConfig::builtInDefault()).sane();
}

pellora::ProjectConfig configOrDefault(const AsyncValue<pellora::ProjectConfig>& v) {
    return v.hasData() && v.data ? *v.data : pellora::ProjectConfig::builtInDefault();
}

} // namespace project_config
