#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// The rows of one feedback list. A page appends; only a refresh starts again.
class FeedbackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ContentRole = Qt::UserRole + 1, IdRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<pellora::Feedback>& rows() const { return _rows; }
    const pellora::Feedback* at(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }
    void append(const QList<pellora::Feedback>& more);
    void prepend(const pellora::Feedback& f);
    void reset(const QList<pellora::Feedback>& rows = {});
    // Replaces the first row of the same id; false when none has it.
    bool replaceById(const pellora::Feedback& f);

private:
    QList<pellora::Feedback> _rows;
};
