#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

// Usage events of the screens. The parameter set is built and then dropped: nothing is sent,
// stored, printed or shown.
namespace log_event_handler {

using Params = QList<QPair<QString, QString>>; // in insertion order

struct LogEventOptions {
    std::optional<Params> params;
};

void logEvent(const QString& name, const QString& text = {}, const LogEventOptions& options = {});

Params _getDefaultParams();
// The set logEvent builds for these values; none for an empty name.
std::optional<Params> _buildParams(const QString& name, const std::optional<Params>& params);

} // namespace log_event_handler
