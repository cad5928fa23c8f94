#pragma once

#include "ui/base/base_state.h"
#include "ui/bill/submit/submit_bill_presenter.h"

#include <QtWidgets/QAbstractButton>
#include <memory>

class CalculatePanel;
class ChooseCategoryPage;
class ImagePanelWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class TransferPage;
class ZVAppBar;
class ZVChip;

// The type tabs in the app bar of a new bill: the selected label and its indicator in the
// colour of the current bill type.
class SubmitBillTabWidget : public QWidget {
    Q_OBJECT
public:
    SubmitBillTabWidget(QStringList titles, int index, std::function<QColor()> color, QWidget* parent = nullptr);
    void setIndex(int index);
    std::function<void(int)> onTap;

private:
    QList<QAbstractButton*> _tabs;
    int _index;
};

// The bill entry page: one spend, income, reimbursable spend, transfer or repayment, typed on the
// keypad or the keyboard and saved with its balances.
class SubmitBillPage : public BasePage, public ISubmitBillView {
    Q_OBJECT
public:
    explicit SubmitBillPage(SubmitBillArgs args, QWidget* parent = nullptr);
    ~SubmitBillPage() override;

    // The one door: builds the page and pushes it.
    static SubmitBillPage* open(const QWidget* context, SubmitBillArgs args);

    SubmitBillPresenter& presenter() { return *_p; }
    CalculatePanel* keypad() const { return _keypad; }
    QLineEdit* remarkField() const { return _remark; }
    ChooseCategoryPage* categoryPage(int type) const;
    QWidget* chip(const QString& name) const;
    QLabel* amountLabel() const { return _amount; }
    // The image strip while the image panel is open.
    ImagePanelWidget* imageStrip() const { return _strip; }
    ZVChip* currencyChip() const { return _currencyChip; }
    void showPage(int index);

    // The page's actions, also reached by its controls.
    void showChooseAssetSheet();
    void showDatePicker();
    void openBillFlagDialog();
    // The image chip's tap: opens the panel, or closes it taking the strip's images.
    void switchImage();
    // The currency chip's tap.
    void onCurrencyChipTap();
    // Scrolls the chip row so the named chip is in view (with room for its done mark when it opens).
    void scrollChipsLayout(const QString& chip, bool opening);

    // ISubmitBillView
    void updateCalculateValue(const QString& text) override;
    void setRemarkText(const QString& text) override;
    void showFeeLayout(bool show) override;
    bool openCurrencyConvert(const std::optional<QString>& sourceCurrency) override;
    void closePage() override;
    void rebuild() override;

protected:
    void onStart() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildPages();
    void ensurePage(int index);
    void rebuildChips();
    void refreshAmount();
    void refreshAction();
    void onClick();
    QColor typeColor() const;
    void syncImagePanel();
    bool hideImagePanel();
    void openConversion(const CurrencyValues& values);

    std::unique_ptr<SubmitBillPresenter> _p;
    ZVAppBar* _bar = nullptr;
    SubmitBillTabWidget* _tabs = nullptr;
    QWidget* _action = nullptr;
    QStackedWidget* _pages = nullptr;
    QList<QWidget*> _pageSlots;
    QList<ChooseCategoryPage*> _categoryPages;
    TransferPage* _transfer = nullptr;
    QWidget* _remarkRow = nullptr;
    QLineEdit* _remark = nullptr;
    QLabel* _amount = nullptr;
    QWidget* _feeLayout = nullptr;
    QLabel* _feeTitle = nullptr;
    QLabel* _feeHint = nullptr;
    QLabel* _feeValue = nullptr;
    ZVChip* _tagsChip = nullptr;
    ZVChip* _currencyChip = nullptr;
    QStackedLayout* _keypadArea = nullptr;
    ImagePanelWidget* _strip = nullptr;
    QScrollArea* _chipScroll = nullptr;
    QHBoxLayout* _chipRow = nullptr;
    QHash<QString, QWidget*> _chips;
    CalculatePanel* _keypad = nullptr;
    bool _closed = false;
    QString _scrollChip;
    bool _scrollOpening = false;
};
