#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace testsupport {

// The CSV file's rows as Python's csv module reads them (UTF-8 with its mark, no newline
// translation); none without python3 or when it fails.
inline std::optional<nlohmann::json> readCsvWithPython(const QString& path) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, json, sys\n"
                                    "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                    "    print(json.dumps(list(csv.reader(f))))\n"),
                     path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString());
}

} // namespace testsupport
