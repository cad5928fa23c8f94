#pragma once

#include "bean/tag.h"
#include "ui/base/base_state.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <optional>

class ReorderableListView;
class ZVAppBar;
class QVBoxLayout;

// Sorting by drag: the tag groups, or the tags of one group (archived ones too). Save sends the
// order, stores it, refreshes the tag screens and closes, whatever the server answered.
class TagSortPageBase : public BasePage {
    Q_OBJECT
public:
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    QStringList order() const { return _keys; }
    ReorderableListView* listView() const { return _view; }
    ZVAppBar* appBar() const { return _bar; }
    void onReorder(const QStringList& order);
    QCoro::Task<void> save();

protected:
    TagSortPageBase(const QString& title, bool inDialog, QWidget* parent);
    void onStart() override;
    virtual QStringList loadKeys() = 0;
    virtual QWidget* buildRow(const QString& key) = 0;
    virtual QCoro::Task<bool> send(QStringList order) = 0;

private:
    void load();
    void updateActions();
    void styleRows();
    bool _inDialog;
    bool _changed = false;
    bool _saving = false;
    QStringList _keys;
    QVBoxLayout* _col = nullptr;
    ZVAppBar* _bar = nullptr;
    ReorderableListView* _view = nullptr;
};

class TagGroupSortPage : public TagSortPageBase {
    Q_OBJECT
public:
    explicit TagGroupSortPage(bool inDialog, QWidget* parent = nullptr);
    const QList<TagGroup>& list() const { return _list; }

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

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
    QCoro::Task<bool> send(QStringList order) override;

private:
    std::optional<QString> _groupId;
    QList<Tag> _list;
};
