#pragma once

#include "core/native/desktop_host.h"

#include <QtCore/QPointer>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

// The root view's handler of incoming native calls: shortcuts, automatic-recording payloads
// and x-callback links. Every argument is checked; errors never reach the host except as the
// automatic-recording reply.
class NativeCallsLogic {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* kAddSpend = "com.ravodudiza.zelvo.fltand.add_spend";
    static constexpr const char* kAddIncome = "com.ravodudiza.zelvo.fltand.add_income";
    static constexpr const char* kStatics = "com.ravodudiza.zelvo.fltand.statics";

    std::function<QObject*()> context; // the root view
    std::function<void()> setUrlFlag;  // before a link is followed

    QCoro::Task<MethodResult> handle(const QString& method, const Json& argument);

private:
    void clickShortcut(const Json& argument);
    QCoro::Task<Json> receiveAuto(const Json& argument);
    QCoro::Task<void> handleUrl(const Json& argument);
};
