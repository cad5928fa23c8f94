#pragma once

#include "bean/tag.h"
#include "core/network/parser/abs_parser.h"

#include <QtCore/QMetaType>
#include <QtCore/QStringList>

// The tags changed and deleted since the last tag pull.
struct TagsSyncResult {
    QList<Tag> update;
    QStringList deletes;

    // Throws ParseError for a wrong shape; "hasmore" may only be a truth value or absent.
    static TagsSyncResult fromJson(const nlohmann::ordered_json* data);
};
Q_DECLARE_METATYPE(TagsSyncResult)

class TagSyncResultParser : public AbsParser<TagsSyncResult> {
public:
    std::optional<TagsSyncResult> parse(const Json* data) override { return TagsSyncResult::fromJson(data); }
};
