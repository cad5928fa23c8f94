#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One caught error as the crash catcher hands it to its handlers.
struct CrashReport {
    using Params = QList<QPair<QString, QVariant>>; // in insertion order

    QString error;
    QString stackTrace;
    QDateTime dateTime; // local
    Params deviceParameters;
    Params applicationParameters;
};
