#pragma once

#include "ui/base/base_state.h"
#include "ui/feedback/feedback_list_contract.h"

#include <memory>

class FeedbackItemDelegate;
class FeedbackListPresenter;
class QAbstractButton;
class QStackedLayout;
class RefreshListView;
class SearchWidgetInList;
class SlidingSegmentedControl;
class TextEditingController;

// Public feedback and the user's own, from the menu's "Feedback": a segment switch in the bar,
// a search field over the public list, pull to refresh, pages as the list is scrolled.
class FeedbackListPage : public BasePage, public IFeedbackListView {
    Q_OBJECT
public:
    explicit FeedbackListPage(QWidget* parent = nullptr);
    ~FeedbackListPage() override;

    // The menu entry "feedback"; the detail and submit doors come with their pages.
    static void install();

    FeedbackListPresenter* presenter() const { return _p.get(); }
    RefreshListView* list(int tab) const;
    SlidingSegmentedControl* segments() const { return _segments; }
    SearchWidgetInList* searchField() const { return _searchField; }
    QWidget* submitButton() const { return _submit; }
    FeedbackItemDelegate* delegate(int tab) const;

    void redraw() override;
    void showLoadError(const QString& text) override;
    void _showTips();

protected:
    void onStart() override;

private:
    RefreshListView* buildList(int tab);
    void openRow(int tab, int row);

    std::unique_ptr<FeedbackListPresenter> _p;
    SlidingSegmentedControl* _segments = nullptr;
    QAbstractButton* _help = nullptr;
    QStackedLayout* _stack = nullptr;
    RefreshListView* _lists[2] = {nullptr, nullptr};
    FeedbackItemDelegate* _delegates[2] = {nullptr, nullptr};
    SearchWidgetInList* _searchField = nullptr;
    TextEditingController* _search = nullptr;
    QWidget* _submit = nullptr;
    bool _shownLoading[2] = {false, false};
    bool _shownHasMore[2] = {false, false};
    bool _shownLoaded[2] = {false, false};
};
