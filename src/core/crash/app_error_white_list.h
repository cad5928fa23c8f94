#pragma once

#include <QtCore/QString>

// Harmless layout warnings of the toolkit that are never reported.
class AppErrorWhiteList {
public:
    static bool shouldIgnore(const QString& text);
};
