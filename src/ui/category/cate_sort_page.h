#pragma once

#include "bean/category.h"
#include "logic/category/manage_presenter.h"
#include "ui/widget/reorder/sort_page.h"

#include <QCoroTask>
#include <QtCore/QHash>
#include <optional>

// One row of the sort page: the icon, the name and the drag handle on the card colour.
class CategorySortWidget : public QWidget {
    Q_OBJECT
public:
    explicit CategorySortWidget(const Category& c, QWidget* parent = nullptr);
};

// Sorts the first-level categories of a book and type, or one parent's sub-categories, by drag.
class CateSortPage : public SortPage {
    Q_OBJECT
public:
    struct Options {
        qint64 bookId = -1;
        int type = 0;
        std::optional<Category> parent;
        bool asSheet = false;
    };
    explicit CateSortPage(Options o, QWidget* parent = nullptr);
    // A sheet with a close button on windows 1100 or more wide, else a pushed page.
    static void start(const QWidget* context, qint64 bookId, int type, const std::optional<Category>& parent);
    static bool opensAsSheet(int windowWidth);

    // The categories in the order on screen.
    QList<Category> list() const;
    QCoro::Task<void> saveOrders() { return save(); }

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

private:
    Options _o;
    ManagePresenter _presenter;
    QHash<QString, Category> _byKey;
};
