#pragma once

#include "bean/tag.h"
#include "logic/tags/tag_manage_contract.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// Loads the user's tag groups with the tags of one status (1 normal, 2 archived) from the local
// tables or the server's full list, and hands them to the view. It keeps no list of its own.
class TagManagePresenterImpl : public QObject {
    Q_OBJECT
public:
    TagManagePresenterImpl(int status, TagManageView* view, QObject* parent = nullptr);

    int status() const { return _status; }
    // The local groups; the view sees them unless reading failed (then an empty list).
    QList<TagGroup> loadFromCache();
    // The shaped server list, or none when nothing was replaced (failure, or an empty answer
    // without force).
    QCoro::Task<std::optional<QList<TagGroup>>> loadFromAPI(bool force);
    // With force the server only; else the cache, then the server (forced when the cache is empty).
    QCoro::Task<void> loadAuto(bool force);

    // Keeps in each group only the tags of the status; a group with an id stays even when
    // empty, the ungrouped group only with tags.
    static QList<TagGroup> shapeForStatus(QList<TagGroup> groups, int status);

private:
    int _status;
    TagManageView* _view;
};

// The server's full list of the user's groups and tags: stamps the refresh gate and replaces
// the local rows. None when the call failed; the answer's groups otherwise.
namespace tag_list_loader {
QCoro::Task<std::optional<QList<TagGroup>>> fetch(qint64 lastTime, bool silent);
void store(const QList<TagGroup>& groups);
} // namespace tag_list_loader
