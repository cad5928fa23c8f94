#pragma once

#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base_state.h"

#include "ui/home_page/main_header_widget.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <functional>
#include <memory>

class QStackedWidget;
class QVBoxLayout;
class ZVAppBar;
class ZVRefreshAppBarButton;
class MainHeaderWidget;
class AppBarChoseMonthWidget;

// The round add button over the home list: a tap opens the bill entry, a long press (its tooltip's
// trigger) the entry on the income type.
class HomeAddFab : public PressableWidget {
    Q_OBJECT
public:
    explicit HomeAddFab(bool a11yLabel, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool _longPressed = false;
    class QTimer* _press = nullptr;
};

// The bottom tab bar of the phone frame: "Bill" (0), the add button, "Assets" (2).
class HomePageTabBar : public QWidget {
    Q_OBJECT
public:
    HomePageTabBar(int index, std::function<void(int)> onTap, QWidget* parent = nullptr);
    void setIndex(int index);
    QAbstractButton* item(int index) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _index;
    QList<QAbstractButton*> _items;
};

// The stand-in of the home bill list until the home lists fill the slot: the header card over an
// empty list, loading the home period and syncing as the list would.
class HomeListPlaceholder : public QWidget, public home_routes::HomeBillList {
    Q_OBJECT
public:
    explicit HomeListPlaceholder(QWidget* parent = nullptr);
    bool isEmpty() const override;
    QCoro::Task<void> refreshDataAndStartSync(bool forceSync) override;
    void scrollToTop() override;

private:
    void reload();
    void showData();
    QPointer<MainHeaderWidget> _header;
    class QScrollArea* _scroll = nullptr;
    std::shared_ptr<QObject> _data; // the home data holder, watched
};

// What the phone and tablet frames share: the list slot, the title chooser, the FAB rule.
class HomeFrameBase : public BasePage {
    Q_OBJECT
public:
    explicit HomeFrameBase(QWidget* parent = nullptr);
    home_routes::HomeBillList* billListState() const;
    ZVAppBar* appBar() const { return _bar; }
    QWidget* fab() const { return _fab; }

protected:
    std::optional<Handlers> initEventBus() override;
    QWidget* makeBillList();
    AppBarChoseMonthWidget* makeChooser();
    QWidget* calendarAction();
    QWidget* statisticsAction();
    // Nothing when signed out with a missing or empty list.
    bool fabWanted() const;
    void _scrollToTop();
    QPointer<QWidget> _list;
    QPointer<ZVAppBar> _bar;
    QPointer<QWidget> _fab;
};

// The whole home page in the phone form: drawer button, period or "Assets" title, actions, the
// bill list (and the asset list on its tab when the asset area is on and registered).
class HomePageForMobile : public HomeFrameBase {
    Q_OBJECT
public:
    explicit HomePageForMobile(QWidget* parent = nullptr);

    int tabIndex() const { return _tab; }
    void _setCurrentPage(int index);
    int _tabCount() const;
    bool showAsset() const;
    HomePageTabBar* tabBar() const { return _tabBar; }
    void _showMoreDialog();
    void _chooseAssetAddType();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void rebuildBar();
    void placeFab();
    QWidget* buildTitle(int index);
    QList<QWidget*> _buildActions(int index);
    QVBoxLayout* _layout = nullptr;
    QPointer<QStackedWidget> _pages;
    QPointer<QWidget> _asset;
    QPointer<HomePageTabBar> _tabBar;
    QPointer<ZVRefreshAppBarButton> _refresh;
    std::shared_ptr<home_providers::BoolState> _assetSwitch;
    int _tab = 0;
};

// The bills pane of the tablet form in portrait: chooser title, calendar and statistics, the
// home bill list and the add button.
class HomePageForTablet : public HomeFrameBase {
    Q_OBJECT
public:
    explicit HomePageForTablet(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;
};
