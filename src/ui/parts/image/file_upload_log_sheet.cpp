/*
 * Shows the steps of one upload log as the rows of a list sheet. The log object in memory takes
 * the place of the database, and the refresh and network hooks of the base class are answered with
 * "nothing to do".
 */
#include "ui/parts/image/file_upload_log_sheet.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"
#include "utils/date_utils.h"

#include <QtWidgets/QLabel>

FileUploadLogSheet::FileUploadLogSheet(std::shared_ptr<FileUploadLog> log, QWidget* parent)
    : AbsListSheetState<FileUploadLogStep>({.title = S::of().file_upload_log_title()}, parent), _log(std::move(log)) {
    setObjectName(QStringLiteral("fileUploadLogSheet"));
}

// The division drops the part below a second: 61500 becomes 61.
QString FileUploadLogSheet::rowText(const FileUploadLogStep& step) {
    return date_utils::time2DateTime(step.time / 1000) + QLatin1Char(' ') + step.text;
}

QCoro::Task<std::optional<QList<FileUploadLogStep>>> FileUploadLogSheet::loadFromDB() {
    // A null log gives an empty list rather than no value.
    co_return _log ? _log->steps() : QList<FileUploadLogStep>();
}

QCoro::Task<bool> FileUploadLogSheet::needRefresh(std::optional<QList<FileUploadLogStep>>) { co_return false; }

QCoro::Task<std::optional<QList<FileUploadLogStep>>> FileUploadLogSheet::loadFromAPI() { co_return std::nullopt; }

QWidget* FileUploadLogSheet::buildItem(const FileUploadLogStep& item, int) {
    QLabel* row = themedLabel(rowText(item), TextFormat{TextRole::ChartLabel, TextColor::Subtitle});
    row->setObjectName(QStringLiteral("fileUploadLogRow"));
    row->setContentsMargins(metrics::space::l, metrics::space::hair / 2, metrics::space::l, metrics::space::hair / 2);
    // Lets the user mark and copy a step's text.
    row->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return row;
}
