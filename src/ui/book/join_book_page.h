#pragma once

#include "bean/book.h"
#include "ui/base/base_state.h"
#include "utils/state/state.h"

#include <memory>
#include <optional>

class ProcessButton;
class QLabel;
class QLineEdit;
class QStackedLayout;

// A fresh invitation code of a book, in large digits, copied on a tap.
class BookInviteCodeSheet : public BasePage {
    Q_OBJECT
public:
    explicit BookInviteCodeSheet(qint64 bookId, QWidget* parent = nullptr);
    // Copies the last code received; false before one arrived.
    bool copy();
    const AsyncProvider<std::optional<QString>>& code() const { return *_code; }

protected:
    void onStart() override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QCoro::Task<void> load();
    qint64 _bookId;
    std::shared_ptr<AsyncProvider<std::optional<QString>>> _code;
    std::optional<QString> _last;
    QLabel* _codeLabel = nullptr;
};

// Joins another user's book by its invitation code: look-up, the book's card, join.
class JoinBookPage : public BasePage {
    Q_OBJECT
public:
    explicit JoinBookPage(QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    const std::optional<Book>& found() const { return _found; }
    QCoro::Task<void> lookUp();
    QCoro::Task<void> join();
    void showGuide();

private:
    void showFound();
    QLineEdit* _field = nullptr;
    ProcessButton* _confirm = nullptr;
    ProcessButton* _join = nullptr;
    QStackedLayout* _stack = nullptr;
    QWidget* _foundBox = nullptr;
    std::optional<Book> _found;
    QString _code;
    bool _looking = false;
    bool _joining = false;
};
