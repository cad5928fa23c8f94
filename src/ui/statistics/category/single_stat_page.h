#pragma once

#include "ui/base/base_state.h"
#include "ui/statistics/category/single_stat_charts.h"
#include "ui/statistics/category/single_stat_logic.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "utils/state/state.h"

#include <QtCore/QPointer>

#include <memory>

class AsyncView;
class BillItemDelegate;
class BillListModel;
class CategoryDateFilterPanel;
class MonthSlider;
class QLabel;
class QVariantAnimation;
class RefreshListView;
class TagGroupFilter;
class TagsFilter;
class ZVBarIconButton;

namespace single_stat {
// The period of the single-item statistics: the current year at first; one for the program, so
// a page opened from another shares it.
AutoDisposeProvider<StateProvider<DateFilter>>& categoryDateProvider();
} // namespace single_stat

// The statistics of one category, member, tag, tag group or asset over a period chosen on the
// month strip or in the drop-down date panel: the figures and charts of its bills and the bills
// themselves grouped by day (a month) or by month.
class SingleStatPage : public BasePage {
    Q_OBJECT
public:
    static constexpr int kPanelMs = 250;

    explicit SingleStatPage(single_stat::Item item, QWidget* parent = nullptr);
    explicit SingleStatPage(const TagsFilter& filter, QWidget* parent = nullptr);
    explicit SingleStatPage(const TagGroupFilter& filter, QWidget* parent = nullptr);
    ~SingleStatPage() override;

    static void start(const QWidget* context, const Category& category);
    static void startBookMember(const QWidget* context, const BookMember& member);
    static void startAsset(const QWidget* context, const Asset& asset);
    static void startTag(const QWidget* context, const Tag& tag);
    static void startTagGroup(const QWidget* context, const TagGroup& group);
    // Fills the doors of the category manager, the bill entry, the statistics sheets, the bill
    // detail and the tag manager.
    static void install();

    void refreshData();

    const QList<single_stat::Cell>& cells() const { return _cells; }
    BillListModel* model() const { return _model.get(); }
    RefreshListView* list() const { return _list; }
    ZVBarIconButton* filterAction() const { return _filterAction; }
    CategoryDateFilterPanel* datePanel() const { return _panel; }
    QWidget* dimLayer() const { return _dim; }
    bool panelOpen() const { return _panelOpen; }
    QString titleText() const;
    QString secondLineText() const;
    int loads() const { return _loads; }
    // The card's parts of the last load (null when absent).
    StatTopItemsGrid* grid() const { return _grid; }
    SingleStatTimeBarChart* timeChart() const { return _timeChart; }
    SingleStatCategoryPieChart* pieChart() const { return _pieChart; }
    QWidget* tagNote() const { return _tagNote; }
    bool emptyShown() const;

    // Opens or closes the date panel.
    void togglePanel();
    void closePanel();
    // What a tap on a figure does (an explanation, a flag sheet, nothing).
    void openCell(int index);

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildHeader();
    void animatePanel();
    void placeBody();

    single_stat::Item _item;
    std::shared_ptr<StateProvider<DateFilter>> _period;
    DateFilter _shown;
    QList<single_stat::Cell> _cells;
    int _loads = 0;
    std::unique_ptr<BillListModel> _model;
    BillItemDelegate* _delegate = nullptr;
    QLabel* _title = nullptr;
    QLabel* _second = nullptr;
    ZVBarIconButton* _filterAction = nullptr;
    MonthSlider* _slider = nullptr;
    QWidget* _body = nullptr;
    AsyncView* _load = nullptr;
    RefreshListView* _list = nullptr;
    QWidget* _dim = nullptr;
    CategoryDateFilterPanel* _panel = nullptr;
    QVariantAnimation* _panelCtr = nullptr;
    bool _panelOpen = false;
    // Parts of the header, which the list rebuilds on every load.
    QPointer<StatTopItemsGrid> _grid;
    QPointer<SingleStatTimeBarChart> _timeChart;
    QPointer<SingleStatCategoryPieChart> _pieChart;
    QPointer<QWidget> _tagNote;
};
