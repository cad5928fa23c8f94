#pragma once

#include "bean/tag.h"
#include "database/base_dao.h"

class TagGroupDao : public BaseDao<TagGroup> {
public:
    TagGroupDao() : BaseDao<TagGroup>(QStringLiteral("bill_tag_groups")) {}
    std::optional<TagGroup> parseFromDB(const zdb::Row& row) const override { return TagGroup::fromJson(row); }
    // The record's server form carries its tag list; the row never does.
    zdb::Row toRow(const TagGroup& g) const override;

    QList<TagGroup> listAllOfUser(const std::function<bool(TagGroup&)>& test = {}) const;
    std::optional<TagGroup> findByName(const QString& name) const;
};

// Tags of the signed-in user.
class TagDao : public BaseDao<Tag> {
public:
    TagDao() : BaseDao<Tag>(QStringLiteral("bill_tags8")) {}
    std::optional<Tag> parseFromDB(const zdb::Row& row) const override { return Tag::fromJson(row); }

    static QList<OrderByCol> orderCols();

    struct ListOptions {
        std::optional<QString> keyword;
        int status = -1;
        bool withTagList = true;
    };
    // The user's groups with their tags, and the group with the empty id last for tags that
    // belong to no listed group.
    QList<TagGroup> listAllTags(const ListOptions& options) const;
    QList<TagGroup> listAllTags() const { return listAllTags(ListOptions{}); }
    // Replaces every group and the user's tags in one transaction.
    bool saveAllTags(const QList<TagGroup>& groups) const;
    QList<Tag> listByGroupId(const std::optional<QString>& groupId) const;
    std::optional<Tag> findByName(const QString& name, const std::optional<QString>& groupId) const;
    bool deleteGroup(const TagGroup& group) const;
    void updateGroupOrder(QList<TagGroup> groups) const;
    void updateTagOrder(QList<Tag> tags) const;
};
