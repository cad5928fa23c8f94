#pragma once

#include "bean/i_bean.h"

#include <QtCore/QMetaType>
#include <optional>

// One row of the automatic-recording log.
class AutoBillLog : public IBean {
public:
    QString id; // a version-4 UUID without dashes
    QString userid;
    qint64 billid = 0;
    Json params = Json::object(); // the input parameters; JSON text in both written forms
    qint64 time = 0;

    // None for a null or empty map; a malformed map is refused with a log line.
    static std::optional<AutoBillLog> fromJson(const Json& map);
    Json toJson() const override;
};

Q_DECLARE_METATYPE(AutoBillLog)
