#pragma once

#include "bean/tag.h"
#include "ui/widget/reorder/sort_page.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <optional>

// Sorting by drag: the tag groups, or the tags of one group (archived ones too). Save sends the
// order, stores it, refreshes the tag screens and closes, whatever the server answered.
class TagSortPageBase : public SortPage {
    Q_OBJECT
protected:
    TagSortPageBase(const QString& title, bool inDialog, QWidget* parent);
    // Stored either way: the page closes on any answer.
    QCoro::Task<bool> send(QStringList order) override;
    virtual QCoro::Task<bool> sendOrder(QStringList order) = 0;
};

class TagGroupSortPage : public TagSortPageBase {
    Q_OBJECT
public:
    explicit TagGroupSortPage(bool inDialog, QWidget* parent = nullptr);
    const QList<TagGroup>& list() const { return _list; }

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> sendOrder(QStringList order) override;

private:
    QList<TagGroup> _list;
};

class TagSortPage : public TagSortPageBase {
    Q_OBJECT
public:
    TagSortPage(std::optional<QString> groupId, bool inDialog, QWidget* parent = nullptr);
    const QList<Tag>& list() const { return _list; }

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> sendOrder(QStringList order) override;

private:
    std::optional<QString> _groupId;
    QList<Tag> _list;
};
