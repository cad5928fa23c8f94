#pragma once

#include "ui/base/base_state.h"
#include "ui/bill/submit/choose_category_logic.h"

#include <QtWidgets/QWidget>
#include <memory>

class QVBoxLayout;
class QScrollArea;

// The category tab of the bill entry: the first-level categories of the chosen book in a grid, a
// parent's sub-categories in a panel under its row, the options of a category on a long press.
class ChooseCategoryPage : public BasePage {
    Q_OBJECT
public:
    struct Options {
        int type = 0;
        qint64 initCategoryId = -1;
        qint64 bookId = -1;
        std::function<void(const std::optional<Category>&, bool tapped)> onSelected;
        QColor color; // of the type
    };
    explicit ChooseCategoryPage(Options o, QWidget* parent = nullptr);

    ChooseCategoryLogic& logic() { return *_logic; }
    void setBook(qint64 bookId);
    std::optional<Handlers> initEventBus() override;
    // The options of a category (Manage, View Statistics, Add Subcategory).
    void showCategoryOption(const Category& c);

protected:
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildGrid();
    QWidget* buildCell(const Category& c, bool selected, const std::optional<Category>& shownSub,
                       std::function<void()> onTap);
    Options _o;
    std::unique_ptr<ChooseCategoryLogic> _logic;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    int _builtColumns = -1;
};
