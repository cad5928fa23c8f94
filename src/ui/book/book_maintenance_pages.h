#pragma once

#include "bean/book.h"
#include "ui/base/base_state.h"

#include <QtCore/QDate>
#include <optional>

class ProcessButton;
class ReorderableListView;
class ZVAppBar;
class QLabel;
class QVBoxLayout;

// The shown books in the user's own order, by drag; Save sends the order.
class BookSortPage : public BasePage {
    Q_OBJECT
public:
    explicit BookSortPage(bool asSheet = false, QWidget* parent = nullptr);
    // A dialog page with a close button on desktop widths, else pushed.
    static void start(const QWidget* context);

    const QList<Book>& list() const { return _list; }
    bool changed() const { return _changed; }
    void onReorder(const QStringList& order);
    QCoro::Task<void> saveOrders();

private:
    void updateActions();
    void styleRows();
    QList<Book> _list;
    bool _changed = false;
    bool _saving = false;
    ZVAppBar* _bar = nullptr;
    ReorderableListView* _view = nullptr;
};

// Clears a book's bills in a range of days, behind the confirmation code.
class ClearBookPage : public BasePage {
    Q_OBJECT
public:
    explicit ClearBookPage(std::optional<Book> book, QWidget* parent = nullptr);

    const std::optional<Book>& book() const { return _book; }
    void setBook(const Book& book);
    // False (with the toast) when the date would cross the other one.
    bool setStart(const QDate& d);
    bool setEnd(const QDate& d);
    const std::optional<QDate>& start() const { return _start; }
    // The toast, or the confirmation code dialog.
    void askStart();
    QCoro::Task<bool> startClear();

private:
    void chooseBook();
    void pickDate(bool start);
    void refreshRows();
    std::optional<Book> _book;
    std::optional<QDate> _start, _end;
    QLabel* _bookText = nullptr;
    QLabel* _startText = nullptr;
    QLabel* _endText = nullptr;
    ProcessButton* _button = nullptr;
};

// Moves every bill of one book into another, behind the confirmation code.
class MigrateBookPage : public BasePage {
    Q_OBJECT
public:
    explicit MigrateBookPage(std::optional<Book> book, QWidget* parent = nullptr);

    const std::optional<Book>& source() const { return _source; }
    const std::optional<Book>& target() const { return _target; }
    // False (with the toast) when the book is the other side's.
    bool choose(bool source, const Book& book);
    // The toast, or the confirmation code dialog.
    void askStart();
    QCoro::Task<bool> startMigrate();

private:
    void chooseBook(bool source);
    void refreshRows();
    std::optional<Book> _source, _target;
    QLabel* _sourceText = nullptr;
    QLabel* _targetText = nullptr;
    ProcessButton* _button = nullptr;
};

// Deletes a book, behind the confirmation code.
class DeleteBookPage : public BasePage {
    Q_OBJECT
public:
    explicit DeleteBookPage(Book book, QWidget* parent = nullptr);
    QCoro::Task<bool> startDelete();

private:
    Book _book;
    ProcessButton* _button = nullptr;
};
