#pragma once

#include "ui/base/base_state.h"

class InstallmentListPage;
class QStackedWidget;
class RepeatTaskListPage;
class SlidingSegmentedControl;
class ZVAppBar;
class ZVRefreshAppBarButton;

// The installment and recurring page: the two lists in a stack (both kept alive, no swipe), a
// switch between them in the bar, the refresh of the page shown and its guide.
class RepeatTaskTabPage : public BasePage {
    Q_OBJECT
public:
    explicit RepeatTaskTabPage(int initialPage = 0, QWidget* parent = nullptr);

    int currentPage() const { return _current; }
    InstallmentListPage* installmentPage() const { return _installments; }
    RepeatTaskListPage* repeatTaskPage() const { return _tasks; }
    ZVRefreshAppBarButton* refreshButton() const { return _refresh; }
    SlidingSegmentedControl* pageSwitch() const { return _switch; }
    void setCurrentPage(int page);
    void refreshShownPage();
    void openGuide();

protected:
    void onStart() override;

private:
    int _current = 0;
    ZVAppBar* _bar = nullptr;
    SlidingSegmentedControl* _switch = nullptr;
    QStackedWidget* _stack = nullptr;
    InstallmentListPage* _installments = nullptr;
    RepeatTaskListPage* _tasks = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
};
