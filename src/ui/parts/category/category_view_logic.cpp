/*
 * Holds the decisions behind the category views: which picture a bill shows, which categories the
 * chooser lists and how grids are laid out. The functions depend on their arguments alone, apart
 * from the resource address that billIconOf() asks the host configuration for.
 */
#include "ui/parts/category/category_view_logic.h"

#include "core/server_host_config.h"

#include <QtCore/QSet>

namespace category_view_logic {

std::optional<QString> billTypeImage(int billType) {
    switch (billType) {
    case 2: return QStringLiteral("app/cate_default_transfer.svg");
    case 3:
    case 4:
    case 9: return QStringLiteral("app/cate_default_creditpay.svg");
    case 6: return QStringLiteral("app/cate_default_debt.svg");
    case 7: return QStringLiteral("app/cate_default_loan.svg");
    case 10:
    case 11: return QStringLiteral("app/cate_default_lixi.svg");
    case 22: return QStringLiteral("app/cate_default_baoxiaopack.svg");
    default: return std::nullopt;
    }
}

QString billIconOf(const std::optional<Category>& category, int billType) {
    // The bill type goes first: a transfer, type 2, shows its own picture even when it has a
    // category with an icon.
    if (const auto path = billTypeImage(billType)) return ServerHostConfig::getResUrl(*path);
    return category ? category->icon.value_or(QString()) : QString();
}

QList<Category> filterForChooser(const QList<Category>& tree, const QList<qint64>& excluded, int mode) {
    const QSet<qint64> skip(excluded.begin(), excluded.end());
    QList<Category> out;
    for (const Category& c : tree) {
        // A category without an id is looked up as -1, so an excluded -1 hides it.
        if (!skip.contains(c.id.value_or(-1))) out.append(c);
        // The count is tested before subList is dereferenced below, so a category without
        // sub-categories never gets there.
        if (mode != withSubCategories || !c.isFirstLevel() || c.parentId != -1 || c.getSubListCount() == 0) continue;
        for (const Category& s : *c.subList) {
            if (!skip.contains(s.id.value_or(-1))) out.append(s);
        }
    }
    return out;
}

// 16 + 34 + 12 = 62 is where the name of a first-level row begins, so sub-category icons line up
// under their parent's name.
int chooserIndent(const Category& c) { return c.isSecondLevel() ? 16 + 34 + 12 : 16; }

int subGridColumns(const LayoutClass& l) {
    if (l.desktop) return 12;
    if (l.tablet) return 6;
    return 5;
}

IconGridLayout iconGridLayout(const LayoutClass& l) {
    // The first match wins. A landscape tablet takes the second layout unless mobile is also set;
    // then it falls through to the last.
    if (l.smallPhone) return {3, 4, 1.3, 34};
    if (l.landscape && !l.mobile) return {6, 16, 2, 42};
    if (l.tablet && !l.landscape) return {4, 4, 1.5, 42};
    return {4, 4, 0.85, 34};
}

} // namespace category_view_logic
