#pragma once

#include "core/network/parser/abs_parser.h"
#include "database/bill_dao.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The paging values of one pulled page.
struct SyncParams {
    qint64 bookid = -1;
    qint64 pageoffset = 0;
    bool hasmore = false;
    std::optional<QString> pagesign;
    qint64 count = 0;
    nlohmann::ordered_json lasttimes = nlohmann::ordered_json::object(); // book id text -> time
};

// One pulled page: its records and its paging values.
struct SyncPullPage {
    SyncResultPull result;
    SyncParams params;

    // Throws ParseError when a required key is missing or of the wrong type; records that cannot
    // be read are skipped.
    static SyncPullPage fromJson(const nlohmann::ordered_json& data);
};

// What the pull's request hands back: the page, or why it could not be read. The pull handles an
// unreadable page itself (a failed run), so it never becomes a failed request.
struct SyncPullAnswer {
    std::shared_ptr<const SyncPullPage> page;
    QString error;
};
Q_DECLARE_METATYPE(SyncPullAnswer)

class SyncResultPullParser : public IParser {
public:
    // None for an answer without data; otherwise a SyncPullAnswer.
    QVariant parseFromJson(const Json* data) override;
};
