#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/tag.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class BillBatchNotifier;

// The values the batch modify page changes; an absent one stays as it is.
namespace bill_batch_modify_logic {

struct Choices {
    std::optional<Book> book;
    std::optional<Category> category;
    std::optional<QString> remark;
    std::optional<QList<Tag>> tags;
    std::optional<QDateTime> time;
    std::optional<int> flag; // bit 1 not counted, bit 2 not in budgets

    bool any() const { return book || category || remark || tags || time || flag; }
};

// Spend-like (0, 5, 20, 21) and income (1) bills together: no single book or category fits.
bool containsMultipleTypeCategory(const QList<Bill>& bills);
// 1 (income) when the selection holds an income bill, else 0.
int categoryTypeOf(const QList<Bill>& bills);
// Some selected bill carries a category (types 0, 1, 5, 20, 21).
bool anyNeedsCategory(const QList<Bill>& bills);

// A picked book; another book than the chosen one also clears the chosen category.
void chooseBook(Choices& c, const Book& book);
// An empty remark or tag choice means unchanged.
void setRemark(Choices& c, const QString& text);
void setTags(Choices& c, const QList<Tag>& tags);

QString flagText(int flag);
// "2024-03-07 09:05".
QString formatDateTime(const QDateTime& t);

// The values object sent, its keys in the fixed order.
nlohmann::ordered_json buildChanges(const Choices& c);

enum class SaveCheck { NoChanges, CategoryRequired, Ask };
SaveCheck checkSave(const Choices& c, const QList<Bill>& bills);

// The chosen values written into one bill (its status is kept).
void applyTo(Bill& bill, const Choices& c);

struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString error;
    bool done() const { return kind == Kind::Done; }
};

// Pushes the selection's waiting bills first, sends the change and, on 200, writes the stored
// bills (pack rows skipped), sends the events, starts a sync and logs it. Refused: another code,
// nothing changed. Failed: the push or the local write failed (the reason in error).
QCoro::Task<Outcome> save(QList<Bill> bills, Choices c);

} // namespace bill_batch_modify_logic

// What the page's save needs from the screen.
class IBillBatchModifyView {
public:
    virtual ~IBillBatchModifyView() = default;
    virtual void showCategoryRequired() = 0;
    virtual void askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) = 0;
    virtual void showLoading() = 0;
    virtual void closeLoading() = 0;
    // The page goes after a save.
    virtual void closePage() = 0;
};

// The page's choices and its save.
class BillBatchModifyPresenter {
public:
    BillBatchModifyPresenter(IBillBatchModifyView* view, int count, QList<Bill> bills,
                             std::shared_ptr<BillBatchNotifier> selection = nullptr);

    int count() const { return _count; }
    const QList<Bill>& bills() const { return _bills; }
    bool hasMultipleTypes() const { return _multipleTypes; }
    bill_batch_modify_logic::Choices& choices() { return _choices; }
    const bill_batch_modify_logic::Choices& choices() const { return _choices; }

    // "No changes made", the category dialog, or the code that leads to executeSave.
    void onSave();
    QCoro::Task<bool> executeSave();

private:
    IBillBatchModifyView* _view;
    int _count;
    QList<Bill> _bills;
    bool _multipleTypes;
    bill_batch_modify_logic::Choices _choices;
    std::shared_ptr<BillBatchNotifier> _selection;
};
