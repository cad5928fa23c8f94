/*
 * Turns a version's change log into the flat row list of the what's-new sheet, and prepares
 * article links and the locale name. The row builder takes headings and bullet colours from the
 * two lookups by group, so a group's title and colour are each set in one place. The functions
 * keep no state and can be called in any order.
 */
#include "ui/parts/notice/upgrade_info_logic.h"

#include "generated/s.h"
#include "utils/app_config.h"
#include "utils/changelog_service.h"
#include "utils/package_utils.h"

namespace upgrade_info_logic {

QString groupTitle(ChangeLogGroup group) {
    switch (group) {
    case ChangeLogGroup::article: return QStringLiteral("📝 ") + S::of().change_log_articles();
    case ChangeLogGroup::newlog: return QStringLiteral("🎉 ") + S::of().change_log_type_add();
    case ChangeLogGroup::improvedlog: return QStringLiteral("🌻 ") + S::of().change_log_type_optimized();
    case ChangeLogGroup::fixlog: return QStringLiteral("🐞 ") + S::of().change_log_type_fixed();
    }
    return {};
}

// The literals are 0xAARRGGBB. A QColor built from such a value ignores the alpha byte and is
// opaque: 0xFF6D24DA gives red 109, green 36, blue 218.
QColor bulletOf(ChangeLogGroup group) {
    switch (group) {
    case ChangeLogGroup::article: return QColor(0xFF6D24DA);
    case ChangeLogGroup::newlog: return QColor(0xFF25B87A);
    case ChangeLogGroup::improvedlog: return QColor(0xFF3792FA);
    case ChangeLogGroup::fixlog: return QColor(0xFFEB595E);
    }
    return {};
}

// A log with no description, two articles and one bug fix gives group, article, article, group,
// content, bottom.
QList<ChangeLogRow> rows(const std::optional<VersionLog>& log) {
    using Kind = ChangeLogRow::Kind;
    QList<ChangeLogRow> out;
    if (log) {
        if (log->description && !log->description->isEmpty())
            out << ChangeLogRow{.kind = Kind::desc, .text = *log->description};
        if (!log->articles.isEmpty()) {
            out << ChangeLogRow{
                .kind = Kind::group, .text = groupTitle(ChangeLogGroup::article), .group = ChangeLogGroup::article};
            for (const ArticleInfo& a : log->articles)
                out << ChangeLogRow{.kind = Kind::article,
                                    .text = a.title,
                                    .url = a.url,
                                    .group = ChangeLogGroup::article,
                                    .bullet = bulletOf(ChangeLogGroup::article)};
        }
        // The table's order is the order on screen. Its pointers look into *log, which outlives
        // them here.
        const struct {
            ChangeLogGroup group;
            const QList<ChangelogItem>* items;
        } groups[] = {{ChangeLogGroup::newlog, &log->newFeatures},
                      {ChangeLogGroup::improvedlog, &log->improvements},
                      {ChangeLogGroup::fixlog, &log->bugFixes}};
        for (const auto& g : groups) {
            if (g.items->isEmpty()) continue;
            out << ChangeLogRow{.kind = Kind::group, .text = groupTitle(g.group), .group = g.group};
            for (const ChangelogItem& item : *g.items)
                out << ChangeLogRow{
                    .kind = Kind::content, .text = item.content, .group = g.group, .bullet = bulletOf(g.group)};
        }
    }
    // Added outside the if, so the result is never empty. This row's group stays at the default
    // newlog, so check kind before reading group.
    out << ChangeLogRow{.kind = Kind::bottom};
    return out;
}

QString articleAddress(const QString& url) {
    QString address = url;
    // The path keeps its leading slash, which separates it from the host. Other addresses, an
    // empty one included, go on unchanged.
    if (address.startsWith(QLatin1Char('/'))) {
        address = AppConfig::docsHost() + address;
    }
    return PackageUtils::beautyWebUrl(address);
}

// "zh" with "CN" gives "zh_CN"; with a missing or empty country it stays "zh".
QString localeName(const QString& language, const std::optional<QString>& country) {
    if (country && !country->isEmpty()) return language + QLatin1Char('_') + *country;
    return language;
}

} // namespace upgrade_info_logic
