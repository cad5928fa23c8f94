#pragma once

#include "core/upload/file_upload_log.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <memory>

// The steps of one upload, oldest first: time with seconds, then the text, in small print.
class FileUploadLogSheet : public AbsListSheetState<FileUploadLogStep> {
    Q_OBJECT
public:
    explicit FileUploadLogSheet(std::shared_ptr<FileUploadLog> log, QWidget* parent = nullptr);
    static QString rowText(const FileUploadLogStep& step);

protected:
    QCoro::Task<std::optional<QList<FileUploadLogStep>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<FileUploadLogStep>>) override;
    QCoro::Task<std::optional<QList<FileUploadLogStep>>> loadFromAPI() override;
    QWidget* buildItem(const FileUploadLogStep& item, int index) override;

private:
    std::shared_ptr<FileUploadLog> _log;
};
