/*
 * Holds one pointer per service in a single static record. The install() overloads fill it, and
 * the forwarding functions look the pointer up again at every call, so a service installed late is
 * used from the next call on. The record does not own its pointers: nothing here deletes them, so
 * an implementation has to outlive its installation or be removed first.
 */
#include "core/global/core_ports.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace ports {
namespace {

struct Slots {
    SharedHttpClient* http = nullptr;
    Syncer* syncer = nullptr;
    Shortcuts* shortcuts = nullptr;
    Feedback* feedback = nullptr;
    UserLogWriter* userLog = nullptr;
    FailureLog* failureLog = nullptr;
};

Slots& portSlots() {
    static Slots s;
    return s;
}

} // namespace

// The pointer's static type picks the slot. Removing a service therefore needs a typed null, such
// as static_cast<Syncer*>(nullptr); a bare nullptr is ambiguous between the overloads.
void install(SharedHttpClient* impl) { portSlots().http = impl; }
void install(Syncer* impl) { portSlots().syncer = impl; }
void install(Shortcuts* impl) { portSlots().shortcuts = impl; }
void install(Feedback* impl) { portSlots().feedback = impl; }
void install(UserLogWriter* impl) { portSlots().userLog = impl; }
void install(FailureLog* impl) { portSlots().failureLog = impl; }
FailureLog* failureLog() { return portSlots().failureLog; }

SharedHttpClient* sharedHttpClient() { return portSlots().http; }
Syncer* syncer() { return portSlots().syncer; }
Shortcuts* shortcuts() { return portSlots().shortcuts; }
Feedback* feedback() { return portSlots().feedback; }
UserLogWriter* userLogWriter() { return portSlots().userLog; }

void dropSharedHttpClient() {
    if (auto* p = portSlots().http) p->drop();
}

void interruptSync() {
    if (auto* p = portSlots().syncer) p->interrupt();
}

void syncDeleteBook(qint64 bookId) {
    if (auto* p = portSlots().syncer) p->deleteBook(bookId);
}

void updateAllShortcuts() {
    if (auto* p = portSlots().shortcuts) p->updateAllConfig();
}

void shortcutsBookSwitched() {
    if (auto* p = portSlots().shortcuts) p->onBookSwitched();
}

// The service pointer is read once, before the suspension. user is passed on as a raw pointer, so
// it must stay valid until the task has finished.
QCoro::Task<void> initFeedback(const User* user) {
    auto* p = portSlots().feedback;
    if (!p) co_return;
    try {
        co_await p->init(user);
    } catch (const std::exception& e) {
        qWarning() << "feedback client init failed:" << e.what();
    }
}

void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) {
    if (auto* p = portSlots().userLog) p->logSwitchLocation(oldMark, newMark);
}

void reportFailure(const QString& text) {
    if (auto* p = portSlots().failureLog) p->report(text);
}

} // namespace ports
