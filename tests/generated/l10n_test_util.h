#pragma once

#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace l10ntest {

// A file in the message data folder of the source tree.
inline QString dataFile(const char* name) {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../src/generated/data/") +
           QString::fromLatin1(name);
}

} // namespace l10ntest
