#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "logic/book/book_list_presenter.h"
#include "ui/statistics/stat_filter/stat_filter_logic.h"
#include "ui/statistics/stat_filter/stat_filter_provider.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class FilterDatePeriodButton;
class PressableWidget;
class QLabel;
class QVBoxLayout;
class StatTopItemsGrid;

// The pane's first row: six quick chips and a custom range of days.
class StatFilterTimePanel : public QWidget {
    Q_OBJECT
public:
    StatFilterTimePanel(std::shared_ptr<stat_filter::PaneDateState> pane, bool applyInstantly,
                        std::optional<DateFilter> initialFilter, QWidget* parent = nullptr);
    ~StatFilterTimePanel() override;

    stat_filter::StatTimePanelLogic& logic() { return *_logic; }
    FilterDatePeriodButton* chip(stat_filter::QuickChip c) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void pick(bool isStart);

    std::unique_ptr<stat_filter::StatTimePanelLogic> _logic;
    FilterDatePeriodButton* _chips[6] = {};
    FilterDatePeriodButton* _start = nullptr;
    FilterDatePeriodButton* _end = nullptr;
    FilterDatePeriodButton* _confirm = nullptr;
};

// The members of the chosen books, five to a row; shown only to a signed-in user.
class BookMemberFilterList : public QWidget {
    Q_OBJECT
public:
    BookMemberFilterList(std::shared_ptr<BookFilter> books, std::shared_ptr<BookMemberFilter> members,
                         bool applyInstantly, QWidget* parent = nullptr);

    const QList<BookMember>& offered() const { return _offered; }
    // The chip of a member's user id, or null.
    PressableWidget* chipOf(const QString& memberId) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onSelectBookChanged();
    void rebuild();

    std::shared_ptr<BookFilter> _books;
    std::shared_ptr<BookMemberFilter> _members;
    bool _applyInstantly;
    QList<QList<BookMember>> _perBook;
    QList<BookMember> _offered;
    StatTopItemsGrid* _grid = nullptr;
};

// The books to count: a header that opens and closes the grid of book cards, and in the side
// pane a Confirm chip after the first change.
class StatFilterBookList : public QWidget, public BookListView {
    Q_OBJECT
public:
    StatFilterBookList(std::shared_ptr<BookFilter> books, bool applyInstantly, QWidget* parent = nullptr);
    ~StatFilterBookList() override;

    void onGetList(const std::optional<QList<Book>>& list, bool final) override;

    const QList<Book>& books() const { return _bookList; }
    FilterDatePeriodButton* confirmChip() const { return _confirm; }
    StatTopItemsGrid* grid() const { return _grid; }
    // The card of a book, or null.
    PressableWidget* cardOf(qint64 bookId) const;
    void toggleBookList();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void refreshHeader();

    std::shared_ptr<BookFilter> _books;
    bool _applyInstantly;
    bool _expanded = true;
    bool _changed = false;
    QList<Book> _bookList;
    std::unique_ptr<BookListPresenterImpl> _presenter;
    PressableWidget* _header = nullptr;
    FilterDatePeriodButton* _confirm = nullptr;
    QWidget* _arrow = nullptr;
    StatTopItemsGrid* _grid = nullptr;
    bool _landscape = false;
};

// The filter pane: the time panel, the members, the books, the footer. In the side pane
// (applyInstantly) choices apply as they are made; on the phone page only at its Confirm.
class BillStatFilterList : public QWidget {
    Q_OBJECT
public:
    explicit BillStatFilterList(bool applyInstantly, QWidget* parent = nullptr);
    ~BillStatFilterList() override;

    DateFilter getDateFilter() const { return _state.period->value(); }
    const BookFilter& getBookFilter() const { return *_state.books; }
    const BookMemberFilter& getMemberFilter() const { return *_state.members; }

    StatFilterTimePanel* timePanel() const { return _time; }
    BookMemberFilterList* memberList() const { return _memberList; }
    StatFilterBookList* bookList() const { return _bookList; }

private:
    stat_filter::PaneState _state;
    StatFilterTimePanel* _time = nullptr;
    BookMemberFilterList* _memberList = nullptr;
    StatFilterBookList* _bookList = nullptr;
};
