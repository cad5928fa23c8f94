/*
 * Stores user log entries and turns exceptions from the write into warnings. The core reaches the
 * same path through a small writer object that puts a location switch into text and hands it to
 * UserLogDao::write.
 */
#include "database/user_log_dao.h"

#include "utils/core_ports.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace user_log_dao_impl {

class UserLogCoreWriter : public ports::UserLogWriter {
public:
    void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) override {
        // From A to B the text is old=A;new=B; without a new mark it is old=A;new=Empty.
        UserLogDao::write(UserLog::newLog(QStringLiteral("SwitchLocation"),
                                          QStringLiteral("old=") + oldMark + QStringLiteral(";new=") +
                                              newMark.value_or(QStringLiteral("Empty"))));
    }
};

} // namespace user_log_dao_impl

using namespace user_log_dao_impl;

void UserLogDao::write(const UserLog& log) {
    try {
        UserLogDao().insertOrReplace(log);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: user log entry not stored:" << e.what();
    }
}

ports::UserLogWriter& UserLogDao::coreWriter() {
    // Made on first use and alive until the program ends, so the returned reference may be kept.
    static UserLogCoreWriter writer;
    return writer;
}
