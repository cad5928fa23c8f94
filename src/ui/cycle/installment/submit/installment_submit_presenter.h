#pragma once

#include "bean/asset.h"
#include "bean/category.h"
#include "bean/installment.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the installment wizard asks of its pages.
class IInstallmentSubmitView {
public:
    virtual ~IInstallmentSubmitView() = default;
    virtual void confirmSave(std::function<void()> confirmed) = 0;
    virtual void closeWizard() = 0;
    // The page state changed (the Save button appeared, saving began or ended).
    virtual void stateChanged() = 0;
};

// The three steps of a new installment plan: information, bill type, amounts and interest. The
// pages hand over what was typed; the checks, the plan and the save live here.
class InstallmentSubmitPresenter : public QObject {
    Q_OBJECT
public:
    // The literal refusals of the wizard, the same in every language.
    static QString noNameText();
    static QString noAccountText();
    static QString noPrincipalText();
    static QString noPeriodsText();

    explicit InstallmentSubmitPresenter(IInstallmentSubmitView* view, QObject* parent = nullptr);

    const Installment& plan() const { return _plan; }
    int step() const { return _step; }

    // Step 1: the name (trimmed, at most 20 characters) and the credit card. The refusal to
    // toast, or none when the wizard moved on.
    std::optional<QString> page0Next(const QString& name, const std::optional<Asset>& card);

    // Step 2.
    struct BillTemplate {
        std::shared_ptr<const Category> category;
        QString remark; // as typed; cleared: ""
        int billflag = 0;
        QStringList tagIds;
        QStringList imageKeys;
        bool imagesPrepared = true;
    };
    // The remark the step starts with: the template's, else the plan's name.
    QString initialRemark() const;
    std::optional<QString> page1Next(const BillTemplate& t);

    // Step 3.
    struct Amounts {
        QString principal;
        QString periods;
        QString interest;
    };
    bool inDebt = true;
    bool feeInDebt = false;
    QString feetype = QStringLiteral("ave");
    QString lefttype = QStringLiteral("first");
    bool saveHidden() const { return _saveHidden; }
    bool saving() const { return _saving; }
    const std::optional<QDateTime>& startDate() const { return _startDate; }
    int executedCount() const { return _executedCount; }
    // A picked start: the periods before today count as executed.
    void setStartDate(const QDateTime& start, const QDate& today);

    // The notes under the principal and the interest ("" while a number is missing).
    QString principalTip(const Amounts& a) const;
    QString interestTip(const Amounts& a) const;
    static QString feeTypeText(const QString& code);
    static QString leftTypeText(const QString& code);
    static QString leftTypeTips(const QString& code);
    static QStringList feeTypeCodes();
    static QStringList leftTypeCodes();

    // Checks the amounts and writes them into the plan; the refusal to toast, or none.
    std::optional<QString> preCheck(const Amounts& a);
    // The preview: after the first that passes the checks, Save appears a second later. Gives
    // the plan to preview, or none after a refusal (toasted).
    std::optional<Installment> showPlan(const Amounts& a);
    // Save: the checks, the confirmation, then doSave.
    void askSave(const Amounts& a);
    // Sends the plan once (a second call while one runs does nothing); true when the server
    // took it. The stored plan, its bills and the events follow; the wizard closes.
    QCoro::Task<bool> doSave();

private:
    std::optional<double> amountOf(const QString& text) const;

    IInstallmentSubmitView* _view;
    Installment _plan = Installment::newInstance();
    int _step = 0;
    bool _saveHidden = true;
    bool _saveScheduled = false;
    bool _saving = false;
    // One save of the wizard: kept when its answer was lost, new after a success.
    QString _operationId;
    std::optional<QDateTime> _startDate;
    int _executedCount = 0;
};
