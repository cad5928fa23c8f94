#pragma once

#include "ui/baoxiao/baoxiao_manage_logic.h"
#include "ui/base/base_state.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <memory>

class BaoxiaoActionPanel;
class BaoxiaoListDelegate;
class BxManagePageBeforeUpgrade;
class KitGlyphButton;
class QStackedLayout;
class QVariantAnimation;
class RefreshListView;
class SlidingSegmentedControl;
class TextEditingController;

// The reimbursement manager: reimbursable bills of one book by month, picked with check boxes and
// reimbursed or cancelled from the bottom panel. Until the one-time upgrade it shows the upgrade
// screen. The int of the callers is not read.
class BxManagePage : public BasePage, public IBaoxiaoManageView {
    Q_OBJECT
public:
    explicit BxManagePage(int from = 0, std::shared_ptr<IBxPresenter> presenter = nullptr, QWidget* parent = nullptr);
    ~BxManagePage() override;

    // The "baoxiao" page of the home menu (right pane or pushed). Called once by the wiring point.
    static void install();

    BaoxiaoManageLogic& logic() { return *_logic; }
    bool upgraded() const { return _upgraded; }
    BxManagePageBeforeUpgrade* upgradeScreen() const;
    BaoxiaoActionPanel* panel() const { return _panel; }
    KitGlyphButton* searchOption() const;

    // The taps of the page's parts.
    void clickRow(int row, QPoint pos);
    void chooseBook();
    void showSearchFilter();
    void onCancel();
    void onUpgraded(bool upgraded);

    // IBaoxiaoManageView
    void showMixedCurrency() override;
    void setPanelVisible(bool visible) override;
    void redraw() override;

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildContent();
    void refreshIfUpgraded();

    std::unique_ptr<BaoxiaoManageLogic> _logic;
    bool _upgraded = false;
    QStackedLayout* _stack = nullptr;
    QPointer<BxManagePageBeforeUpgrade> _upgradeScreen;
    QWidget* _content = nullptr;
    SlidingSegmentedControl* _segments = nullptr;
    RefreshListView* _list = nullptr;
    BaoxiaoListDelegate* _delegate = nullptr;
    TextEditingController* _search = nullptr;
    QPointer<KitGlyphButton> _searchOption;
    QWidget* _panelBox = nullptr;
    BaoxiaoActionPanel* _panel = nullptr;
    QVariantAnimation* _slide = nullptr;
    QPoint _lastPress;
    int _emptyKey = -1;
};
