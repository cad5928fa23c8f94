#pragma once

#include "ui/base/base_state.h"

#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <memory>

class QHBoxLayout;
class QVBoxLayout;
class ZVAppBar;
class ZVRefreshAppBarButton;
namespace QCoro {
template <typename T>
class Task;
}

// The desktop title: the current book's small cover, its name and a down arrow; a tap opens the
// book list. Nothing while signed out.
class BookEntryForPC : public PressableWidget, public BaseState {
    Q_OBJECT
public:
    explicit BookEntryForPC(QWidget* parent = nullptr);
    ~BookEntryForPC() override;
    QString shownName() const { return _name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    std::optional<Handlers> initEventBus() override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QString _name;
    QString _cover;
    QImage _image;
    bool _tappable = false;
};

// The filled "Add a new bill" button of the desktop bar.
class HomeNewBillButton : public PressableWidget {
    Q_OBJECT
public:
    explicit HomeNewBillButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The search box of the desktop bar: opens the search page.
class HomeSearchBox : public PressableWidget {
    Q_OBJECT
public:
    explicit HomeSearchBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // A narrow bar takes room from the box first (its text is a hint, cut with an ellipsis).
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The "bills" pane of the desktop form: the bar with the book entry, search, refresh, statistics
// and new-bill controls; the welcome card while signed out, else the dashboard and the bill list.
class HomePageForPC : public BasePage {
    Q_OBJECT
public:
    explicit HomePageForPC(QWidget* parent = nullptr);

    QCoro::Task<void> _autoRefresh(bool forceSync = false);
    // The home data read again, without a sync.
    void _reload();
    void _scrollToTop();
    // The new-bill tap: the tips dialog the first time, else the bill entry.
    void onNewBillTap();

    ZVRefreshAppBarButton* refreshButton() const { return _refresh; }
    HomeNewBillButton* newBillButton() const { return _newBill; }
    QWidget* body() const { return _body; }
    int refreshes() const { return _refreshes; }

    static constexpr const char* kTipKey = "pc_add_new_date_tip";

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void rebuild();
    void updateNewBill();
    QVBoxLayout* _layout = nullptr;
    QPointer<ZVAppBar> _bar;
    QPointer<ZVRefreshAppBarButton> _refresh;
    QPointer<HomeNewBillButton> _newBill;
    QPointer<QWidget> _body;
    std::shared_ptr<QObject> _data;
    int _refreshes = 0;
};
