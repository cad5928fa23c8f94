#pragma once

#include "bean/book.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <utility>

class QAbstractItemView;
class QVBoxLayout;

namespace book_page {
// The page's primary scroll area, added to the page's column: gives the scrolled column.
QVBoxLayout* scrollColumn(QVBoxLayout* page, const QMargins& margins);
} // namespace book_page

// The book card: the cover (or the card colour for a blank one), the centred name with the member
// count of a shared book, the "more" dots and the check of the current book.
namespace book_card {

struct Flags {
    bool checked = false;
    bool largeCorner = false;
    bool compactCheck = false;
    bool withMore = false;
};
// A null cover picture paints the card colour until it arrives.
void paint(QPainter& p, const QRect& rect, const Book& book, const QImage& cover, const Flags& flags,
           bool focused = false);
// Where the "more" dots take taps.
QRect moreRect(const QRect& card);
// The cover at the card's size, or null while it loads (done is called once it has).
QImage coverFor(const Book& book, QSize logical, const QObject* receiver, std::function<void()> done);

} // namespace book_card

// The books of a grid, one card each.
class BookListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { BookRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setBooks(const QList<Book>& books);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Book> _books;
};

// Paints the grid's cards; the current book carries the check, "more" opens the book's page.
class BookItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Options {
        std::function<qint64()> currentBookId;
        std::function<void(const Book&)> onMore;
        bool largeCorner = false;
    };
    explicit BookItemDelegate(Options o, QAbstractItemView* view);
    void setLargeCorner(bool on) { _o.largeCorner = on; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Whether the release the view reports as a click was a tap on "more" (asked once).
    bool takeMoreTap() { return std::exchange(_moreTapped, false); }

private:
    Options _o;
    QAbstractItemView* _view;
    bool _moreTapped = false;
};

// One card on its own (the join page, the statistics book filter), painted as the grid's.
class BookItemWidget : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        bool checked = false;
        bool largeCorner = true;
        bool compactCheck = false;
        bool anyBook = false;
        double ratio = 2.4785714285714286;
        std::function<void(const Book&)> onTap;
        std::function<void(const Book&)> onMore;
    };
    BookItemWidget(Book book, Options o, QWidget* parent = nullptr);
    const Book& book() const { return _book; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Book _book;
    Options _o;
};

// The badges of a book row: Initial, Shared, Hidden, then the member count.
namespace BookLabelWrapper {
struct Badge {
    QString text;
    QColor color; // invalid: the member count text in the small body style
};
QList<Badge> badgesOf(const Book& book);
QWidget* newLayout(const Book& book);
} // namespace BookLabelWrapper

// A small cover: plain grey for a blank cover, else the picture filling it.
class BookThumb : public QWidget {
    Q_OBJECT
public:
    BookThumb(const Book& book, QSize size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return _size; }
    QSize minimumSizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Book _book;
    QSize _size;
};

// A picker row: thumbnail, name, badges, and a radio (single choice) or a check box.
class BookItemForChooseWidget : public PressableWidget {
    Q_OBJECT
public:
    BookItemForChooseWidget(const Book& book, bool selected, bool single, std::function<void(const Book&)> onChoose,
                            QWidget* parent = nullptr);
    const Book& book() const { return _book; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Book _book;
    bool _selected;
    std::function<void(const Book&)> _onChoose;
};

// A round member picture: the avatar on light grey; a dark check over it when selected.
class MemberAvatar : public QWidget {
    Q_OBJECT
public:
    MemberAvatar(QString url, int size, bool selected = false, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {_size, _size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _url;
    int _size;
    bool _selected;
};

// A member chip of the statistics member filter.
class BookMemberForChoose : public PressableWidget {
    Q_OBJECT
public:
    // avatarSize 0: the chip's usual size.
    BookMemberForChoose(const BookMember& member, bool selected, std::function<void()> onTap, QWidget* parent = nullptr,
                        int avatarSize = 0);

private:
    std::function<void()> _onTap;
};
