/*
 * Holds the registry behind the service slots and the call wrappers the core uses. Each slot
 * enrols itself on first use, find() reads its pointer, and a null one goes through reportMissing
 * before the wrapper gives up quietly or returns a fallback. The registry never owns an
 * implementation, so whoever installs one must keep it alive until it is removed.
 */
#include "utils/core_ports.h"

#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <qcoro/qcorotask.h>

namespace core_ports_impl {

struct Registry {
    QList<ports::detail::Slot*> enrolled;
    QSet<QString> reported;
    std::function<void(const QString&)> onMissing;
};

// Built on the first call, so a slot can enrol even during static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

} // namespace core_ports_impl

namespace ports {

namespace detail {

// Keeping the raw pointer is sound because slotOf() passes a function-local static, which is
// enrolled once.
void enrol(Slot* slot) { core_ports_impl::registry().enrolled.append(slot); }

void reportMissing(const char* name) {
    auto& r = core_ports_impl::registry();
    const QString key = QString::fromLatin1(name);
    if (!r.reported.contains(key)) {
        r.reported.insert(key);
        qCCritical(lcCore).noquote() << "services: asked for" << key << "but it was never installed";
    }
    // Outside the check above: the handler hears of every request, the log only of the first per
    // name.
    if (r.onMissing) r.onMissing(key);
}

} // namespace detail

void uninstallAll() {
    // Only the pointers are cleared. The slots must stay in the list, since slotOf() will not
    // enrol them a second time. The missing-service handler also stays set.
    for (detail::Slot* slot : core_ports_impl::registry().enrolled)
        slot->impl = nullptr;
    // A new wiring starts: a service missing from it is logged again.
    core_ports_impl::registry().reported.clear();
}

void setMissingServiceHandler(std::function<void(const QString& name)> handler) {
    core_ports_impl::registry().onMissing = std::move(handler);
}

SharedHttpClient* sharedHttpClient() { return find<SharedHttpClient>(); }
Syncer* syncer() { return find<Syncer>(); }
Shortcuts* shortcuts() { return find<Shortcuts>(); }
Feedback* feedback() { return find<Feedback>(); }
UserLogWriter* userLogWriter() { return find<UserLogWriter>(); }
FailureLog* failureLog() { return find<FailureLog>(); }

void dropSharedHttpClient() {
    if (auto* p = sharedHttpClient()) p->drop();
}

void interruptSync() {
    if (auto* p = syncer()) p->interrupt();
}

void syncDeleteBook(qint64 bookId) {
    if (auto* p = syncer()) p->deleteBook(bookId);
}

void updateAllShortcuts() {
    if (auto* p = shortcuts()) p->updateAllConfig();
}

void shortcutsBookSwitched() {
    if (auto* p = shortcuts()) p->onBookSwitched();
}

void shortcutsBookChanged() {
    if (auto* p = shortcuts()) p->onBookChanged();
}

void shortcutsAssetChanged() {
    if (auto* p = shortcuts()) p->onAssetChanged();
}

QCoro::Task<void> initFeedback(const User* user) {
    auto* p = feedback();
    if (!p) co_return;
    // A std::exception from the client ends here as a warning, so a failed init does not reach
    // whoever awaits this task.
    try {
        co_await p->init(user);
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "feedback: client init failed:" << e.what();
    }
}

void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) {
    if (auto* p = userLogWriter()) p->logSwitchLocation(oldMark, newMark);
}

void reportFailure(const QString& text) {
    if (auto* p = failureLog()) p->logFailure(text);
}

void reportError(const QString& text) {
    if (auto* p = find<CrashReporter>()) p->report(text);
}

QString resUrl(const QString& path) {
    const auto* hosts = find<ResourceHosts>();
    return hosts ? hosts->resUrl(path) : QString();
}

QString publicImageHost() {
    const auto* hosts = find<ResourceHosts>();
    return hosts ? hosts->publicImageHost() : QString();
}

// Without hosts the caller's own cover comes back, not an empty text as in the two functions
// above.
QString defaultBookCover(const QString& builtInCover) {
    const auto* hosts = find<ResourceHosts>();
    return hosts ? hosts->defaultBookCover(builtInCover) : builtInCover;
}

} // namespace ports
