#pragma once

#include "ui/asset/submit/submit_asset_presenter.h"
#include "ui/base/base_state.h"

#include <memory>

class QScrollArea;
class OptionEditItem;
class ProcessButton;
class QVBoxLayout;
class TextEditingController;

// The form of a new or an existing account (not a debt): type, name, remark, balance; for a
// credit card its limit, statement and repayment days; currency and whether it counts. A dialog
// on desktop widths, a page elsewhere.
class SubmitAssetCommonWidget : public BasePage, public ISubmitAssetView {
    Q_OBJECT
public:
    struct Args {
        std::optional<AssetType> assetType;
        std::optional<Bank> bank;
        std::optional<Asset> editAsset;
    };
    explicit SubmitAssetCommonWidget(Args a, QWidget* parent = nullptr);
    ~SubmitAssetCommonWidget() override;
    static void show(const QWidget* context, Args a);

    SubmitAssetPresenter* presenter() const { return _presenter; }
    OptionEditItem* nameItem() const { return _name; }
    OptionEditItem* balanceItem() const { return _balance; }
    OptionEditItem* remarkItem() const { return _remark; }
    ProcessButton* saveButton() const { return _save; }
    // The titles of the rows shown now, top to bottom.
    QStringList rowTitles() const;
    QWidget* rowTitled(const QString& title) const;
    QString rowValue(const QString& title) const;

    void rebuild() override;
    void toast(const QString& text) override;
    void focusName() override;
    void showUnsyncedBills() override;
    QCoro::Task<AssetDiffAnswer> askDifference(double oldTotal, double newTotal) override;
    void closeEditor() override;

    // The limit row's choice and the currency row's paths.
    void chooseLimit();
    void inputLimit();
    void chooseSharedCard();
    void chooseCurrency();

protected:
    void onStart() override;

private:
    QWidget* valueRow(const QString& title, const QString& value, std::function<void()> onTap,
                      const std::optional<QString>& subTitle = std::nullopt, bool hint = false,
                      std::function<void()> onClear = {});
    QWidget* switchRow(const QString& title, const std::optional<QString>& subTitle, bool value,
                       std::function<void(bool)> onChanged, std::function<void()> onTitleTap = {});

    SubmitAssetPresenter* _presenter;
    std::shared_ptr<TextEditingController> _nameText, _remarkText, _balanceText;
    OptionEditItem* _name = nullptr;
    QScrollArea* _scroll = nullptr;
    OptionEditItem* _remark = nullptr;
    OptionEditItem* _balance = nullptr;
    QVBoxLayout* _typeBox = nullptr;
    QVBoxLayout* _limitBox = nullptr;
    QVBoxLayout* _restBox = nullptr;
    ProcessButton* _save = nullptr;
    QWidget* _bar = nullptr;
};
