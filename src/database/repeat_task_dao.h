#pragma once

#include "bean/repeat_task.h"
#include "database/base_dao.h"

class RepeatTaskDao : public BaseDao<RepeatTask> {
public:
    RepeatTaskDao() : BaseDao<RepeatTask>(QStringLiteral("user_repeattask")) {}
    std::optional<RepeatTask> parseFromDB(const zdb::Row& row) const override { return RepeatTask::fromJson(row); }

    // The tasks whose columns equal the values, with the tag records of their templates. Only the
    // order of the options is used.
    QList<RepeatTask> listAll(const QStringList& wheres, const QVariantList& whereArgs,
                              const ListOptions& options) const;
    QList<RepeatTask> listAll(const QStringList& wheres = {}, const QVariantList& whereArgs = {}) const {
        return listAll(wheres, whereArgs, ListOptions{});
    }
    // The user's tasks replaced by the given ones, in one transaction.
    void replaceAllOfUser(const QString& userId, const QList<RepeatTask>& tasks) const;
};
