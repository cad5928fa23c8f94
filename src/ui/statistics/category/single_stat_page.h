#pragma once

#include "ui/base/base_state.h"
#include "ui/statistics/category/single_stat_logic.h"
#include "utils/state/state.h"

#include <memory>

class AsyncView;
class BillItemDelegate;
class BillListModel;
class MonthSlider;
class QLabel;
class RefreshListView;
class StatTopItemsGrid;

namespace single_stat {
// The period of the single-item statistics: the current year at first; one for the program, so
// a page opened from another shares it.
AutoDisposeProvider<StateProvider<DateFilter>>& categoryDateProvider();
} // namespace single_stat

// The statistics of one category, member or tag over a period chosen on the month strip: the
// figures of its bills and the bills themselves grouped by day (a month) or by month.
class SingleStatPage : public BasePage {
    Q_OBJECT
public:
    explicit SingleStatPage(single_stat::Item item, QWidget* parent = nullptr);
    ~SingleStatPage() override;

    static void start(const QWidget* context, const Category& category);
    static void startBookMember(const QWidget* context, const BookMember& member);
    static void startTag(const QWidget* context, const Tag& tag);
    // Fills the doors of the statistics sheets and of the bill detail.
    static void install();

    void refreshData();

    const single_stat::Item& item() const { return _item; }
    const QList<single_stat::Cell>& cells() const { return _cells; }
    BillListModel* model() const { return _model.get(); }
    MonthSlider* slider() const { return _slider; }
    RefreshListView* list() const { return _list; }
    QString titleText() const;
    QString secondLineText() const;
    int loads() const { return _loads; }

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    QWidget* buildHeader();

    single_stat::Item _item;
    std::shared_ptr<StateProvider<DateFilter>> _period;
    QList<single_stat::Cell> _cells;
    int _loads = 0;
    std::unique_ptr<BillListModel> _model;
    BillItemDelegate* _delegate = nullptr;
    QLabel* _title = nullptr;
    QLabel* _second = nullptr;
    MonthSlider* _slider = nullptr;
    RefreshListView* _list = nullptr;
};
