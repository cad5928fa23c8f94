#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <optional>

struct FileUploadLogStep {
    qint64 time = 0; // ms since the epoch
    QString text;
};

// The steps of one upload, as the user reads them in the upload log sheet.
class FileUploadLog {
public:
    // Appends a step stamped now; a missing text is ignored.
    void addStep(const std::optional<QString>& text);
    const QList<FileUploadLogStep>& steps() const { return _steps; }

private:
    QList<FileUploadLogStep> _steps;
};

// Logs by storage key, kept while the program runs.
class FileUploadLogManager {
public:
    static std::shared_ptr<FileUploadLog> getLog(const QString& fileKey); // none for an empty key
    static void updateLog(const QString& fileKey, std::shared_ptr<FileUploadLog> log);
    // The key's log, made when missing.
    static std::shared_ptr<FileUploadLog> logOf(const QString& fileKey);
    static void clearForTest();
};
