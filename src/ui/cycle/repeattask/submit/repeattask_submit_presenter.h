#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/repeat_task.h"
#include "bean/tag.h"

#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <memory>
#include <optional>
#include <variant>

namespace QCoro {
template <typename T>
class Task;
}

// The values of the repeat task form, its rules (row amounts, hints, type and account choices,
// the end count) and its calls: the checks of Save in their order, submit, suspend or resume,
// delete.
class RepeatTaskSubmitPresenter : public QObject {
    Q_OBJECT
public:
    struct Form {
        std::optional<QString> start;
        std::optional<RepeatConfig> rule;
        std::optional<RepeatEnd> end;
        std::optional<Book> book;
        int type = 0;
        std::shared_ptr<const Category> category;
        std::optional<Asset> source;
        std::optional<Asset> target;
        std::optional<QString> time; // "HH:mm"
        int flags = 0;
        QList<Tag> tags;
        QString remark;
        double total = 0;
        double signedFee = 0; // above 0 a fee, below 0 a coupon
        std::optional<QString> currency;
    };

    explicit RepeatTaskSubmitPresenter(std::optional<RepeatTask> task, QObject* parent = nullptr);

    Form form;
    bool editing() const { return _task.has_value() && _task->id.has_value(); }
    const std::optional<RepeatTask>& task() const { return _task; }
    // Book, category and accounts of an edited task from the local tables.
    void loadStored();

    static bool isTransfer(int type) { return type == 2 || type == 3; }
    // "8:5" and "8:05" are "08:05"; a text without one ":" stays as it is.
    static QString shownTime(const QString& stored);
    // (source row, target row) amounts.
    QPair<double, double> moneyForAsset() const;
    QString moneySign() const;
    QString showMoney(double value) const;
    std::optional<QString> moneyHint() const;
    bool multipleCurrencyHint() const;
    bool currencySelectorApplies() const;

    // The type sheet's option (0 Expense, 1 Income, 2 Reimb., 3 Transfer, 4 Repayment): the
    // category type to choose next, none for the transfer types (their category is cleared).
    std::optional<int> chooseType(int option);
    // A pick of the account row; the toast when it is the other row's account.
    std::optional<QString> chooseAccount(bool sourceRow, const std::optional<Asset>& asset);
    // The count dialog's text; the toast when it is no count above 0.
    std::optional<QString> setEndCount(const QString& typed);

    // Save's checks in their order: the first refusal's toast, or the task to send.
    std::variant<QString, RepeatTask> buildTask(const QStringList& imageKeys);
    // Sends the task; true when the page may close (also for an answer whose task cannot be
    // read: the server took it). A second call while one runs is ignored.
    QCoro::Task<bool> submit(RepeatTask task);
    // Suspends or resumes the edited task; true when the server took it.
    QCoro::Task<bool> toggle();
    QCoro::Task<bool> deleteTask();
    bool saving() const { return _saving; }
    bool toggling() const { return _toggling; }

signals:
    void changed();

private:
    std::optional<RepeatTask> _task;
    bool _saving = false;
    // One save of the form: kept when its answer was lost, new after a success.
    QString _operationId;
    bool _toggling = false;
};
