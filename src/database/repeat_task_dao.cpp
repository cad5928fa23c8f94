/*
 * Loads repeat tasks together with the tags their templates name, and replaces a user's tasks as a
 * set.
 */
#include "database/repeat_task_dao.h"

#include "database/tag_dao.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QHash>

QList<RepeatTask> RepeatTaskDao::listAll(const QStringList& wheres, const QVariantList& whereArgs,
                                         const ListOptions& options) const {
    QList<RepeatTask> tasks = BaseDao<RepeatTask>::listAll(wheres, whereArgs, {.orderCols = options.orderCols});
    TagDao tagDao;
    QHash<QString, std::optional<Tag>> seen; // each tag is looked up once, found or not
    for (RepeatTask& task : tasks) {
        if (!task.data || !task.data->tags || task.data->tags->isEmpty()) continue;
        for (const QString& id : *task.data->tags) {
            auto it = seen.constFind(id);
            if (it == seen.constEnd()) it = seen.insert(id, tagDao.findById(id));
            // An id without a tag is remembered as not found and skipped, so tagList can be
            // shorter than tags, or stay unset.
            if (!it.value()) continue;
            if (!task.data->tagList) task.data->tagList = QList<Tag>();
            task.data->tagList->append(*it.value());
        }
    }
    return tasks;
}

void RepeatTaskDao::replaceAllOfUser(const QString& userId, const QList<RepeatTask>& tasks) const {
    zdb::Transaction tx(db());
    // Has to come before the save, or it would remove the tasks just written for this user.
    deleteAll({QStringLiteral("userid")}, {userId});
    saveAll(tasks);
    tx.commit();
}
