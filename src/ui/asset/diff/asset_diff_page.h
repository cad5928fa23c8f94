#pragma once

#include "ui/asset/diff/asset_diff_presenter.h"
#include "ui/base/base_state.h"

#include <functional>
#include <memory>

class OptionEditItem;
class QVBoxLayout;
class TextEditingController;

// The guide card over the difference: what the two answers do; its close button hides it for good.
class AssetDiffHintWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetDiffHintWidget(std::function<void()> onClose, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Whether a changed balance is booked as a bill: the difference, its type, category, flags and
// remark, "Generate" or "Do not generate". A sheet on desktop widths, else a page.
class AssetDiffPage : public BasePage {
    Q_OBJECT
public:
    using Answer = std::function<void(const AssetDiffAnswer&)>;
    AssetDiffPage(double oldMoney, double newMoney, Answer answer, QWidget* parent = nullptr);
    ~AssetDiffPage() override;
    static void show(const QWidget* context, Answer answer, double newMoney, double oldMoney);
    // Completes with the answer once the page has one or has gone without one.
    static QCoro::Task<AssetDiffAnswer> ask(const QWidget* context, double oldMoney, double newMoney);

    AssetDiffPresenter& presenter() { return _p; }
    QString rowValue(const QString& title) const;
    bool hasRow(const QString& title) const;
    OptionEditItem* remarkItem() const { return _remark; }
    void confirmResult(bool generate);

protected:
    void onStart() override;

private:
    void rebuild();
    void chooseCategory();
    void openBillFlagDialog();
    void finalCallback(std::optional<AssetDiffParams> p);

    AssetDiffPresenter _p;
    Answer _answer;
    bool _answered = false;
    std::shared_ptr<TextEditingController> _remarkText;
    QVBoxLayout* _rows = nullptr;
    OptionEditItem* _remark = nullptr;
    QWidget* _guide = nullptr;
};
