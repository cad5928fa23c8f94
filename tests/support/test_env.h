#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <functional>

namespace testenv {

// The data folder that this test process starts with.
QString processDataDir();
void setProcessDataDir(const QString& dir);

// Gives a test its own empty data folder for its lifetime, and puts the old one back after.
class ScopedDataDir {
public:
    ScopedDataDir();
    ~ScopedDataDir();
    QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

// Collects every warning and error logged while it lives (and passes them on).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const QStringList& lines() const { return _lines; }
    bool contains(const QString& part) const;
    void record(const QString& line) { _lines.append(line); }

private:
    QStringList _lines;
};

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

} // namespace testenv
