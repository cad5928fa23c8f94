#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <functional>
#include <optional>

class QAbstractButton;

// The one category chooser: the categories of one book and type (optionally with their
// sub-categories and a choice of another book); a tap hands the category and the sheet's book
// to the caller, who closes the sheet.
class ChooseCategorySheetWidget : public AbsListSheetState<Category> {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const Category&, const std::optional<Book>&)>;
    struct Options {
        QString title;
        OnSelect onSelect;
        qint64 bookId = -1;
        int type = 0;
        QList<qint64> excluded;
        int mode = 1; // 1 first-level only, 2 with sub-categories
        bool canChangeBook = false;
    };

    // Opens the book picker (titled, with the visible books, the given one marked) and calls
    // onPicked with the tapped book after closing it. Installed by the books screens; while none
    // is, the chooser offers no book choice.
    using BookPicker = std::function<void(const QWidget* context, const QString& title, qint64 selectedBookId,
                                          std::function<void(const Book&)> onPicked)>;
    static void setBookPicker(BookPicker picker);
    static bool hasBookPicker();

    explicit ChooseCategorySheetWidget(Options o, QWidget* parent = nullptr);

    qint64 currentBookId() const { return _bookId; }
    const std::optional<Book>& currentBook() const { return _book; }
    // The header's book action; null without the book choice.
    QAbstractButton* bookButton() const { return _bookButton; }
    // Takes a book as the picker would hand it.
    void onBookPicked(const Book& book);

protected:
    void onStart() override;
    QList<ActionItem> buildActions() override;
    QCoro::Task<std::optional<QList<Category>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Category>> local) override;
    QCoro::Task<std::optional<QList<Category>>> loadFromAPI() override;
    QWidget* buildItem(const Category& item, int index) override;
    QAbstractItemDelegate* buildDelegate() override;
    QVariant rowData(int index, int role) const override;
    void rowClicked(int index) override;

private:
    bool offersBooks() const;
    void showBookName();
    void openBookPicker();
    Options _o;
    qint64 _bookId = -1;
    std::optional<Book> _book;
    QPointer<QAbstractButton> _bookButton;
};
