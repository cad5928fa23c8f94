#pragma once

#include "bean/tag.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The tag manager's changes: each goes to the server first and, once accepted, into the local
// tables; then every tag screen is told to reload. A refused call changes nothing here (the
// request layer shows the server's message).
namespace tag_ops {

inline constexpr int kTagNameMaxLength = 12;
inline constexpr int kGroupNameMaxLength = 10;

// "RRGGBB" in lower case.
QString colorToHex(const QColor& c);
// The colour a new tag of the group is offered: the group's last tag's colour, else none.
std::optional<QColor> proposedColor(const std::optional<TagGroup>& group);
// The title of a group card or block: its name, or "Ungrouped".
QString groupTitle(const TagGroup& group);

// Adds a group (none) or renames one. False for an empty name, a taken new name (toast) or a
// refused call.
QCoro::Task<bool> submitGroup(std::optional<TagGroup> group, QString text);
// Whether deleting the group asks first: only when its card shows tags.
bool deleteGroupAsks(const TagGroup& group);
QCoro::Task<bool> deleteGroup(TagGroup group);

// Adds (no editTag) or changes a tag. A new tag whose name its group already has is refused with
// a toast before any call.
QCoro::Task<bool> submitTag(std::optional<QString> groupId, QString name, std::optional<QString> color,
                            std::optional<Tag> editTag);
// Archives or restores (the server switches the status).
QCoro::Task<bool> archiveTag(Tag tag);
// Deletes the tag; the home lists and open asset pages reload their bills.
QCoro::Task<bool> deleteTag(Tag tag);

// Sends the order, then stores it and refreshes the tag screens whatever the answer; the result
// is whether the server took it.
QCoro::Task<bool> reorderGroups(QList<TagGroup> groups);
QCoro::Task<bool> reorderTags(QList<Tag> tags);

// The chooser's quick add: a tag without group and colour, stored on success; no screen is told.
QCoro::Task<std::optional<Tag>> quickAdd(QString name);

} // namespace tag_ops
