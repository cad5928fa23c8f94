#pragma once

#include <QtCore/QString>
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

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

} // namespace testenv
