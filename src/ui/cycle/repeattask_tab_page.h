#pragma once

#include "ui/base/base_state.h"

class InstallmentListPage;
class QStackedWidget;
class ZVAppBar;
class ZVRefreshAppBarButton;

// The installment and recurring page: the pages side by side in a stack (both kept alive, no
// swipe), the refresh of the page shown and its guide. Until recurring tasks come, the
// installments are the only page and the bar shows their title.
class RepeatTaskTabPage : public BasePage {
    Q_OBJECT
public:
    explicit RepeatTaskTabPage(int initialPage = 0, QWidget* parent = nullptr);

    int currentPage() const { return _current; }
    InstallmentListPage* installmentPage() const { return _installments; }
    ZVRefreshAppBarButton* refreshButton() const { return _refresh; }
    ZVAppBar* appBar() const { return _bar; }
    void refreshShownPage();
    void openGuide();

protected:
    void onStart() override;

private:
    int _current = 0;
    ZVAppBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    InstallmentListPage* _installments = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
};
