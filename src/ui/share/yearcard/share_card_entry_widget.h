#pragma once

#include "bean/filter/date_filter.h"
#include "logic/doors/stat_parts.h"
#include "ui/share/yearcard/share_card_provider.h"
#include "ui/widget/button/pressable_widget.h"

// The yearly report's entry at the foot of the statistics overview: "🎉 2024 Yearly Report",
// shown only while that year's card is offered; a press opens the card.
class ShareCardEntryWidget : public PressableWidget, public YearReportEntry {
    Q_OBJECT
public:
    explicit ShareCardEntryWidget(ShareCardParams params, QWidget* parent = nullptr);

    // The statistics shown now and the period they are of.
    void setParams(ShareCardParams params, const DateFilter& period);
    // YearReportEntry
    void setFigures(const TimeRangeStatistics& result, const QList<Book>& books, const DateFilter& period) override;
    const ShareCardParams& params() const { return _params; }
    // The year offered, -1 when none (the entry hidden).
    int offeredYear() const { return _year; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShareCardParams _params;
    int _year = -1;
};
