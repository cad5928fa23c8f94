#pragma once

#include "bean/book.h"
#include "ui/base/base_state.h"
#include "ui/book/book_submit_logic.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <memory>

class OptionEditItem;
class ProcessButton;
class QLabel;
class QVBoxLayout;
class TextEditingController;

// The book types to choose a new book's from; local rows, refreshed every two hours.
class ChooseBookTypeSheet : public AbsListSheetState<BookType> {
    Q_OBJECT
public:
    ChooseBookTypeSheet(std::function<void(const BookType&, QWidget* sheet)> onSelect, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<BookType>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<BookType>> local) override;
    QCoro::Task<std::optional<QList<BookType>>> loadFromAPI() override;
    QWidget* buildItem(const BookType& item, int index) override;

private:
    std::function<void(const BookType&, QWidget*)> _onSelect;
};

// The offered covers in two columns: upload, blank, then each cover; nothing without a cover.
class ChooseBookCoverSheet : public BasePage {
    Q_OBJECT
public:
    ChooseBookCoverSheet(std::function<void(const QString& cover)> onSelect, std::function<void()> onCustom,
                         QWidget* parent = nullptr);
    int cellCount() const { return _cells; }
    QCoro::Task<void> load();

protected:
    void onStart() override;

private:
    void show(const QStringList& covers);
    std::function<void(const QString&)> _onSelect;
    std::function<void()> _onCustom;
    QVBoxLayout* _col = nullptr;
    QWidget* _grid = nullptr;
    QWidget* _empty = nullptr;
    int _cells = 0;
};

// Creates or edits a book: cover, type (new books), name and display mode with the month start.
class BookSubmitPage : public BasePage {
    Q_OBJECT
public:
    explicit BookSubmitPage(std::optional<Book> editBook = std::nullopt, bool asSheet = false,
                            QWidget* parent = nullptr);
    ~BookSubmitPage() override;
    // A sheet on desktop widths, else a pushed page.
    static void show(const QWidget* context, std::optional<Book> editBook);

    QString cover() const;
    void setCover(const QString& cover);
    void setName(const QString& name);
    QCoro::Task<void> save();
    void chooseMode();
    void chooseStartDay();
    void chooseType();
    void chooseCover();
    QCoro::Task<void> chooseImage();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refreshRows();
    BookSubmitLogic _logic;
    std::shared_ptr<TextEditingController> _text;
    std::optional<QString> _cover;
    QWidget* _preview = nullptr; // the cover preview, when its door is filled
    OptionEditItem* _name = nullptr;
    QLabel* _type = nullptr;
    QLabel* _mode = nullptr;
    QLabel* _day = nullptr;
    QWidget* _modeRow = nullptr;
    QWidget* _dayRow = nullptr;
    ProcessButton* _save = nullptr;
};
