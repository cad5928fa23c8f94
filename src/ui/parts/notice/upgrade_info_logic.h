#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

struct VersionLog;

enum class ChangeLogGroup { article, newlog, improvedlog, fixlog };

// One row of the what's-new list.
struct ChangeLogRow {
    enum class Kind { desc, group, article, content, bottom };
    Kind kind = Kind::content;
    QString text;
    QString url; // articles
    ChangeLogGroup group = ChangeLogGroup::newlog;
    QColor bullet; // articles and change lines
};

namespace upgrade_info_logic {

// The rows in their order: description, articles, new, improved, fixed, the bottom spacer. No
// log: the spacer alone.
QList<ChangeLogRow> rows(const std::optional<VersionLog>& log);
// "🎉 New" and the others.
QString groupTitle(ChangeLogGroup group);
QColor bulletOf(ChangeLogGroup group);
// The article's address for the opener: a path is taken on the help host ("links.docs_host"),
// then the client's parameters are appended.
QString articleAddress(const QString& url);
// The display locale's name: the language, with "_" and the country when there is one.
QString localeName(const QString& language, const std::optional<QString>& country);

} // namespace upgrade_info_logic
