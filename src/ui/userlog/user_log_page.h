#pragma once

#include "bean/user_log.h"
#include "ui/base/base_state.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <optional>

class QLabel;
class RefreshListView;
class ZVChip;

// The entries of the log page, newest first.
class UserLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_logs.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void setLogs(QList<UserLog> logs);
    const UserLog& at(int row) const { return _logs[row]; }

private:
    QList<UserLog> _logs;
};

// One entry as a card: its position from 1 and time, "#tag" when tagged, the message.
class UserLogItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit UserLogItemDelegate(const UserLogModel* model, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

private:
    const UserLogModel* _model;
};

// The newest 400 entries of the local operation log, narrowed by a tag chip; a tap copies one.
class UserLogPage : public BasePage {
    Q_OBJECT
public:
    explicit UserLogPage(QWidget* parent = nullptr);
    static void open(const QWidget* context);

    const UserLogModel& model() const { return _model; }
    QList<ZVChip*> chips() const { return _chips; }
    const std::optional<QString>& selectedTag() const { return _tag; }
    // None: every entry; a tag (even the empty one) marks its chip.
    void selectTag(const std::optional<QString>& tag);
    void copyAt(int row) const;

protected:
    void onStart() override;

private:
    void load();
    void buildChips(const QStringList& tags);

    UserLogModel _model;
    std::optional<QString> _tag;
    QWidget* _chipBar = nullptr;
    QList<ZVChip*> _chips;
    RefreshListView* _list = nullptr;
    QLabel* _error = nullptr;
    bool _loaded = false;
};
