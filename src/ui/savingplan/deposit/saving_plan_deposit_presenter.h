#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the bill section of a deposit has collected.
struct SavingPlanDepositBillInfo {
    Book book;
    std::optional<Asset> outAsset; // the money leaves it
    std::optional<Asset> inAsset;  // the money enters it; in the plan's currency
    QList<Tag> tags;
    std::optional<QStringList> images; // storage keys, at save time; none without pictures
    std::optional<CurrencyValues> currencyValues;
};

// One deposit into a plan: its time, amount and remark, and the optional transfer bill that the
// server makes with it. The page asks; this decides and sends.
class SavingPlanDepositPresenter : public QObject {
    Q_OBJECT
public:
    enum class Check { Ok, NeedConvert, MissingAccount };
    enum class InPick { Taken, TakenClearedDebit, WrongCurrency };
    static constexpr const char* kGuideKey = "SavingPlanAddBillGuide";

    SavingPlanDepositPresenter(SavingPlan plan, const std::optional<SavingTransaction>& entry,
                               QObject* parent = nullptr);

    const SavingPlan& plan() const { return _plan; }
    bool billTimeOn() const { return _billTimeOn; }
    bool saving() const { return _saving; }
    // Local yyyy-MM-dd HH:mm while times of day are on, else yyyy-MM-dd.
    QString timeText() const;

    QDateTime time;
    QString amountText; // the field's text
    QString remark;
    bool addBill = false;
    SavingPlanDepositBillInfo billInfo;

    // The section's switch: true when the guide is to be shown first (once per user).
    bool switchAddBill();
    // The debit account picked (none: cleared): true when it was the credit account, which is
    // cleared.
    bool chooseOut(const std::optional<Asset>& asset);
    InPick chooseIn(const std::optional<Asset>& asset);
    // Whether the deposit may be sent with this amount.
    Check checkBillInfo(double amount) const;
    // The values the conversion dialog opens with.
    CurrencyValues convertValues(double amount) const;
    // The confirmed conversion: kept; gives the amount text the field takes.
    QString onCurrencyConfirmed(const CurrencyValues& values);
    // Every change of the amount text drops a conversion.
    void onAmountChanged(const QString& text);

    // The amount as read from its text (0 for an empty or unreadable one).
    double amount() const;
    // The "billInfo" map: {} while the section is off.
    nlohmann::ordered_json billMap() const;
    // Sends the deposit and stores the answer; true when the page may close. Does nothing while a
    // save runs.
    QCoro::Task<bool> doSave();

signals:
    void changed();

private:
    QString currencyOf(const std::optional<Asset>& a) const;
    SavingPlan _plan;
    bool _billTimeOn = false;
    bool _saving = false;
    // One deposit the user makes: kept when its answer was lost, new after a success.
    QString _operationId;
};
