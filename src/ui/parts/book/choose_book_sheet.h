#pragma once

#include "bean/book.h"
#include "logic/book/book_list_presenter.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QSet>

// The one book picker: the user's books with a cover thumbnail and badges, in single or multiple
// choice. It never closes itself: every tap updates the selection and is reported.
class ChooseBookSheet : public AbsListSheetState<Book> {
    Q_OBJECT
public:
    struct Options {
        QString title;
        int filter = 1;
        bool single = true;
        std::optional<QSet<qint64>> initialSelection;
        qint64 initialSelectedId = -2; // -2 or lower: none
        std::optional<QList<ActionItem>> actions;
        // The tapped book and the sheet (to close it).
        std::function<void(const Book&, QWidget* sheet)> onSelect;
    };
    explicit ChooseBookSheet(Options o, QWidget* parent = nullptr);
    // Through showSheet: a dialog on desktop widths, else a bottom sheet.
    static void open(const QWidget* context, Options o);

    const QSet<qint64>& selection() const { return _selected; }
    // Every listed book selected: clears and gives none; else selects and gives all.
    QList<Book> selectAll();
    // A row's tap.
    void choose(const Book& book);

protected:
    QCoro::Task<std::optional<QList<Book>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Book>> local) override;
    QCoro::Task<std::optional<QList<Book>>> loadFromAPI() override;
    QWidget* buildItem(const Book& item, int index) override;
    QList<ActionItem> buildActions() override;

private:
    Options _o;
    BookListPresenterImpl _presenter;
    QSet<qint64> _selected;
};
