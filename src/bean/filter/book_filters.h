#pragma once

#include "bean/book.h"
#include "bean/filter/base_filter.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

struct FilterNotifyOptions {
    bool notify = true;
};

// The chosen books, in the order chosen. Tells its listeners (changed) after each change.
class BookFilter : public QObject, public BaseFilter<QString> {
    Q_OBJECT
public:
    QList<Book> books;

    explicit BookFilter(const std::optional<Book>& book = std::nullopt, QObject* parent = nullptr);

    bool addBook(const std::optional<Book>& book);
    bool singleSelect(const Book& book);
    void toggle(const Book& book);
    void addAll(const QList<Book>& list);
    void copy(const BookFilter& other, FilterNotifyOptions opts = {});

    bool contains(qint64 bookId) const;
    bool isEmpty() const { return books.isEmpty(); }
    std::optional<Book> first() const;
    qint64 firstId() const { return books.isEmpty() ? -404 : books.first().bookid; }
    QSet<qint64> ids() const;
    // The configuration every chosen book shares: the first book's, when each other book has
    // the same period rule; none otherwise.
    std::optional<BookConfig> getBookConfig() const;

    QString getKey() const override { return QStringLiteral("books"); }
    QString getValue() const override;

Q_SIGNALS:
    void changed();
};

// The chosen members of a shared book, compared by member id.
class BookMemberFilter : public QObject, public BaseFilter<QString> {
    Q_OBJECT
public:
    QList<BookMember> members;

    explicit BookMemberFilter(const std::optional<BookMember>& member = std::nullopt, QObject* parent = nullptr);

    void addMember(const std::optional<BookMember>& member);
    void toggle(const BookMember& member);
    void copy(const BookMemberFilter* other, FilterNotifyOptions opts = {});

    bool contains(const QString& memberId) const;
    bool hasValue() const { return !members.isEmpty(); }
    QSet<QString> asSet() const;

    QString getKey() const override { return QStringLiteral("members"); }
    QString getValue() const override;

Q_SIGNALS:
    void changed();
};
