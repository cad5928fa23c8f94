#pragma once

#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "ui/base/base_state.h"
#include "ui/widget/appbar/zv_app_bar.h"

#include <functional>
#include <memory>
#include <optional>

class BillStatFilterList;

// What the phone filter page hands back: the period, the books and the members, in that order.
struct StatPickedFilters {
    std::optional<DateFilter> period;
    std::shared_ptr<BookFilter> books;
    std::shared_ptr<BookMemberFilter> members;
};
using OnStatFilterPicked = std::function<void(const StatPickedFilters&)>;

// The phone form of the filter pane: nothing applies until Confirm; back discards the choices.
class StatFilterPageForMobile : public BasePage {
    Q_OBJECT
public:
    explicit StatFilterPageForMobile(OnStatFilterPicked onFilterPicked, QWidget* parent = nullptr);
    ~StatFilterPageForMobile() override;

    BillStatFilterList* pane() const { return _pane; }
    QWidget* confirmAction() const { return _confirm; }
    void confirm();

protected:
    void onStart() override;

private:
    OnStatFilterPicked _onFilterPicked;
    BillStatFilterList* _pane = nullptr;
    QWidget* _confirm = nullptr;
};

// The app bar's filter button on a narrow statistics page: opens the phone filter page; tinted in
// the accent while the applied filters differ from this month of the current book.
class StatFilterActionButtonForMobile : public ZVBarIconButton {
    Q_OBJECT
public:
    explicit StatFilterActionButtonForMobile(OnStatFilterPicked onFilterPicked, QWidget* parent = nullptr);
    bool tinted() const;
};
