#pragma once

#include "bean/book.h"
#include "ui/base/base_state.h"
#include "ui/book/book_member_presenter.h"
#include "ui/parts/book/book_views.h"
#include "ui/widget/button/pressable_widget.h"

#include <memory>

class QVBoxLayout;
class ZVSwitchWidget;

// One member of a book: avatar, name, the owner badge and Remove or Quit.
class BookMemberItemWidget : public QWidget {
    Q_OBJECT
public:
    BookMemberItemWidget(const Book& book, const BookMember& member, std::function<void(const QString&)> onQuit,
                         QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The settings page of one book: form, categories, hiding, type and time, migration, clearing,
// deletion, and the members with invitation.
class BookDetailPage : public BasePage, public BookMemberView {
    Q_OBJECT
public:
    explicit BookDetailPage(Book book, bool asSheet = false, QWidget* parent = nullptr);
    ~BookDetailPage() override;
    // A sheet on desktop widths, else a pushed page.
    static void show(const QWidget* context, const Book& book);

    void onGetMembers(const QList<BookMember>& members) override;
    const QList<BookMember>& members() const { return _members; }
    const Book& book() const { return _book; }
    QCoro::Task<void> refresh();
    void askQuit(const QString& memberId);
    QCoro::Task<void> doQuit(QString memberId);
    void toggleVisible();
    void invite();

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void rebuildMembers();
    void openOrToast(const std::optional<QString>& refusal, std::function<void()> open);
    Book _book;
    std::unique_ptr<BookMemberPresenterImpl> _presenter;
    QList<BookMember> _members;
    QVBoxLayout* _memberRows = nullptr;
    ZVSwitchWidget* _hide = nullptr;
};
