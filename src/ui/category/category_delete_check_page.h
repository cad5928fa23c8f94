#pragma once

#include "bean/api_results.h"
#include "bean/book.h"
#include "bean/category.h"
#include "ui/base/base_state.h"
#include "ui/category/category_manage_logic.h"

#include <QCoroTask>
#include <optional>

class QLabel;
class QVBoxLayout;

// What deleting a used category does to its bills: the counts, the chosen replacement (of this
// or another book), and the delete behind a typed confirmation code.
class CategoryDeleteCheckPage : public BasePage {
    Q_OBJECT
public:
    CategoryDeleteCheckPage(Category category, DeleteCategoryCheckResult check, QWidget* parent = nullptr);

    category_manage_logic::DeletePlan plan() const;
    const std::optional<Category>& replacement() const { return _replacement; }
    const std::optional<Book>& replacementBook() const { return _book; }
    QLabel* linesLabel() const { return _lines; }
    // The delete button; null until a replacement is chosen.
    QWidget* deleteButton() const { return _button; }

    // The chooser's answer.
    void setReplacement(const Category& c, const std::optional<Book>& book);
    void openChooser();
    // The button's road: the confirmation code, then the delete.
    void beforeDelete();
    QCoro::Task<void> doDelete();

private:
    bool movesToOtherBook() const;
    void rebuild();
    Category _category;
    DeleteCategoryCheckResult _check;
    std::optional<Category> _replacement;
    std::optional<Book> _book;
    QVBoxLayout* _body = nullptr;
    QWidget* _content = nullptr;
    QWidget* _chooseRow = nullptr;
    QLabel* _lines = nullptr;
    QWidget* _button = nullptr;
};
