#pragma once

#include "bean/filter/date_filter.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <functional>

// The home period in the phone and tablet titles: "All", the year and month, the year or "--",
// then a down arrow; a tap opens the month picker with the book's period row.
class AppBarChoseMonthWidget : public PressableWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const DateFilter& old, const DateFilter& picked)>;
    AppBarChoseMonthWidget(DateFilter filter, OnChange onChange, bool showRangeConfig = true,
                           QWidget* parent = nullptr);

    void setFilter(const DateFilter& filter);
    QString title() const;
    // What a pick in the picker does (the picker calls it).
    void picked(const DateFilter& filter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DateFilter _filter;
    OnChange _onChange;
    bool _showRangeConfig;
};
