#pragma once

#include "ui/base/base_state.h"
#include "ui/search/search_contract.h"
#include "ui/search/search_page_logic.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>

class BillBatchListBinding;
class BillBatchNotifier;
class BillBatchOperationPanel;
class BillItemDelegate;
class BillListModel;
class BillListStatSummaryWidget;
class DateFilterPanel;
class MoreFilterPanel;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;
class RefreshListView;
class SearchFilterButton;
class SearchWidgetInList;
class TextEditingController;
class ZVAppBar;

namespace search_page_impl {
class DimLayer;
}
namespace bill_list_stat_summary_logic {
struct Totals;
}

// The local search: a keyword over category, remark, amount and tags, a period, more filters
// and books; the results by month under a summary card. No server call. Bills take part in the
// shared multi-select.
class SearchPage : public BasePage, public SearchView {
    Q_OBJECT
public:
    static constexpr int kPanelMs = 250;

    explicit SearchPage(QWidget* parent = nullptr);
    ~SearchPage() override;

    // The "search" page of the home menu and the in-app link target "search".
    static void install();

    std::optional<Handlers> initEventBus() override;
    void onGetListFromLocal(quint64 run, const QString& keyword, const QList<Bill>& bills, bool hasMore) override;
    void onGetMoreFromLocal(quint64 run, const QList<Bill>& bills, bool hasMore) override;
    void onGetTotalsFromLocal(quint64 run, const bill_list_stat_summary_logic::Totals& totals) override;

    // Starts a search with the field's text and the applied filters.
    void loadFromLocal();
    // The controls' actions.
    void tapDateButton();
    void tapMoreButton();
    void tapBooksButton();
    void tapSort();
    void closePanels();
    // Replaces the presenter (tests hold searches back with their own).
    void setPresenter(std::unique_ptr<SearchPresenter> presenter);

    const search_page_logic::AppliedFilters& filters() const { return _filters; }
    const search_page_logic::SearchRuns& runs() const { return _runs; }
    bool isLoading() const { return _runs.isLoading(); }
    // The first page is shown and the totals of the whole result are still being added up.
    bool totalsLoading() const { return !_runs.isLoading() && !_totals; }
    bool dateOpen() const { return _dateOpen; }
    bool moreOpen() const { return _moreOpen; }
    bool selectionMode() const;

    TextEditingController* keyword() const { return _keyword; }
    SearchWidgetInList* searchField() const;
    RefreshListView* list() const { return _list; }
    BillListModel* model() const { return _model.get(); }
    BillListStatSummaryWidget* summary() const;
    SearchFilterButton* dateButton() const { return _dateButton; }
    SearchFilterButton* moreButton() const { return _moreButton; }
    SearchFilterButton* booksButton() const { return _booksButton; }
    QWidget* filterRow() const { return _filterRow; }
    QLabel* batchHint() const { return _batchHint; }
    BillBatchOperationPanel* batchPanel() const { return _batchPanel; }
    DateFilterPanel* datePanel() const { return _datePanel; }
    MoreFilterPanel* morePanel() const { return _morePanel; }
    QWidget* dimLayer() const;
    QWidget* loadingView() const { return _spinner; }
    QWidget* emptyHint() const;

protected:
    void onStart() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildBar();
    void buildFilterRow();
    void buildContent();
    QWidget* buildSearchHeader();
    QWidget* buildSummaryHeader();
    QWidget* buildEmptyView();
    void refreshSummary();
    void refreshFilterRow();
    void refreshLoading();
    void applySelectionMode();
    void animatePanels();
    void placeContent();
    void onItemClick(int row);
    QCoro::Task<void> loadMorePage();
    bool isShownRun(quint64 run) const;
    void onDateChanged(const DateFilter& filter);
    void onMoreConfirmed(const search_page_logic::MoreFilterValues& values);
    void chooseBooks();

    search_page_logic::AppliedFilters _filters;
    search_page_logic::SearchRuns _runs;
    std::unique_ptr<SearchPresenter> _presenter;
    bool _dateOpen = false;
    bool _moreOpen = false;
    bool _bookPickerOpen = false;
    bool _mobileBar = false;

    QVBoxLayout* _column = nullptr;
    ZVAppBar* _bar = nullptr;
    QWidget* _filterRow = nullptr;
    SearchFilterButton* _dateButton = nullptr;
    SearchFilterButton* _moreButton = nullptr;
    SearchFilterButton* _booksButton = nullptr;
    QLabel* _batchHint = nullptr;
    QWidget* _content = nullptr;
    TextEditingController* _keyword = nullptr;
    QPointer<SearchWidgetInList> _field;
    QPointer<QWidget> _fieldBox;
    QPointer<QWidget> _summaryBox;
    QPointer<BillListStatSummaryWidget> _summary;
    QPointer<QWidget> _emptyBox;
    QPointer<QWidget> _empty;
    std::unique_ptr<BillListModel> _model;
    std::unique_ptr<bill_list_stat_summary_logic::Totals> _totals; // of the shown search, once added up
    // Of the shown first page while the totals of more pages are added up: the card keeps its place
    // with them.
    std::unique_ptr<bill_list_stat_summary_logic::Totals> _firstPageTotals;
    BillItemDelegate* _delegate = nullptr;
    BillBatchListBinding* _binding = nullptr;
    std::shared_ptr<BillBatchNotifier> _selection;
    RefreshListView* _list = nullptr;
    QWidget* _spinner = nullptr;
    search_page_impl::DimLayer* _dim = nullptr;
    QVariantAnimation* _dateCtr = nullptr;
    QVariantAnimation* _moreCtr = nullptr;
    DateFilterPanel* _datePanel = nullptr;
    MoreFilterPanel* _morePanel = nullptr;
    BillBatchOperationPanel* _batchPanel = nullptr;
};
