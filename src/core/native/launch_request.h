#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// What a launch of the program asks of the running instance, read from its arguments:
//   zelvo <zelvo://...>          handleZelvoURL {"url", "fromApp": ""}
//   zelvo --shortcut <id>        clickShortcut
//   zelvo --auto-record <json|-> receiveZelvoAutoToShortcuts (the reply is printed)
//   zelvo                        raise the window
struct LaunchRequest {
    QString method; // "" for a bare launch
    nlohmann::ordered_json argument;
    bool printReply = false;

    static constexpr const char* kRaiseMethod = "raiseWindow";

    // None when the arguments are not understood (a log line says why). stdinText supplies "-".
    static std::optional<LaunchRequest> parse(const QStringList& arguments,
                                              const std::function<QString()>& stdinText = {});
    bool isBare() const { return method.isEmpty(); }
};
