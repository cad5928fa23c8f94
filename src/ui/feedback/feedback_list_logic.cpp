/*
 * Holds the rows of one feedback list and announces each change through the matching model
 * signals, so attached views stay in step.
 */
#include "ui/feedback/feedback_list_logic.h"

QVariant FeedbackListModel::data(const QModelIndex& index, int role) const {
    const pellora::Feedback* f = at(index.row());
    if (!f) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case ContentRole: return f->content;
    case IdRole: return f->id;
    default: return {};
    }
}

void FeedbackListModel::append(const QList<pellora::Feedback>& more) {
    if (more.isEmpty()) return;
    // The last row is inclusive: 20 rows plus 5 more announce 20 to 24.
    beginInsertRows({}, int(_rows.size()), int(_rows.size() + more.size() - 1));
    _rows += more;
    endInsertRows();
}

void FeedbackListModel::prepend(const pellora::Feedback& f) {
    beginInsertRows({}, 0, 0);
    _rows.prepend(f);
    endInsertRows();
}

void FeedbackListModel::reset(const QList<pellora::Feedback>& rows) {
    beginResetModel();
    _rows = rows;
    endResetModel();
}

bool FeedbackListModel::replaceById(const pellora::Feedback& f) {
    for (int i = 0; i < _rows.size(); ++i) {
        if (_rows[i].id != f.id) continue;
        _rows[i] = f;
        // The row keeps its place, so views can keep their selection and scroll position.
        emit dataChanged(index(i), index(i));
        return true;
    }
    return false;
}
