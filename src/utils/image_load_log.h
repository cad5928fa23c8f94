#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

struct ImageLoadProgress {
    std::optional<qint64> total; // expected bytes
    qint64 download = 0;         // bytes received so far
    double fraction = 0.0;       // download / total; 0 without a total of 1 or more
    // "percent=50.00%; download: 512; total: 1024" ("--" for a missing total).
    QString toString() const;
};

// The timing of one network image in the image preview.
class ImageLoadLog {
public:
    explicit ImageLoadLog(const QString& imageUrl);

    // Ignored once finished; a point reaching the whole size finishes the log.
    void addProgress(std::optional<qint64> total, qint64 download);

    QString imageUrl;
    QString host;
    QList<ImageLoadProgress> progress;
    bool finished = false;
    qint64 startTime = 0;
    std::optional<qint64> endTime;
};
