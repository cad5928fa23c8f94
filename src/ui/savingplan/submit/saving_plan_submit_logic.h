#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <optional>
#include <variant>

namespace QCoro {
template <typename T>
class Task;
}

// What a saving plan form holds and decides, for the three forms: the shared fields (icon and
// colour, name, remark, currency, start date) and each mode's own (target and end date; amount,
// frequency and periods; starting amount and increment), their live hints, the checks of Save,
// the plan built from them and its submission.
class SavingPlanSubmitLogic : public QObject {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF326BEB;
    static constexpr int kMaxPeriods = 1024;
    static constexpr int kNameLength = 32;
    static constexpr int kRemarkLength = 128;
    static constexpr int kRemarkLines = 5;

    enum class Form { Custom, FixedAmount, Increasing };
    static Form formOf(SavingsMode mode);

    // A new plan of the mode, or an edit of plan.
    SavingPlanSubmitLogic(std::optional<SavingPlan> plan, SavingsMode mode, QObject* parent = nullptr);

    bool editing() const { return _plan.has_value(); }
    SavingsMode mode() const { return _mode; }
    Form form() const { return formOf(_mode); }
    bool saving() const { return _saving; }

    // The fields.
    QString name;
    QString remark;
    QString target;
    QDate startDate;
    std::optional<QDate> endDate;
    QString currency;
    std::optional<QString> icon;
    QColor color;
    QString amountPerPeriod;
    QString frequency = QStringLiteral("month");
    std::optional<int> periods;
    QString initAmount;
    QString increment;

    QString title() const;
    // The fixed-amount form: the periods shown (36 and 12 for those modes), whether frequency and
    // periods can be changed, the frequency's name.
    std::optional<int> getPeriod() const;
    bool canSetFrequency() const { return _mode == SavingsMode::fixedAmount; }
    static QString frequencyName(const QString& frequency);
    static QStringList frequencies();
    // The periods dialog's text: a refusal toast for more than 1024; nothing for 0, less or no
    // number (ignored), else taken.
    std::optional<QString> setPeriodsText(const QString& text);
    // The live hint of the fixed and increasing forms (empty when nothing can be said).
    QString amountHint() const;
    // The start of the start day, in seconds.
    qint64 startTime() const;

    // What Save sends, or the refusal to show.
    std::variant<SavingPlan, QString> buildPlan() const;
    // Sends the plan; true when the form may close. A second call while one runs does nothing.
    QCoro::Task<bool> submit(SavingPlan plan);

signals:
    void changed();

private:
    std::shared_ptr<const DepositRule> buildRule(double a, double b, qint64 start) const;
    std::optional<SavingPlan> _plan;
    SavingsMode _mode;
    bool _saving = false;
};
