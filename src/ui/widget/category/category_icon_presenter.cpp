/*
 * Reads category icons from the local table and renews that table from the server. Database
 * exceptions are caught and logged in both methods, so callers get a list.
 */
#include "ui/widget/category/category_icon_presenter.h"

#include "core/network/api/category_api.h"
#include "core/network/api_result.h"
#include "database/category_dao.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

QList<CategoryIcon> CategoryIconPresenter::getAll(const GetAllOptions& o) const {
    try {
        return CategoryIconDao().getAll(o.keyword);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "category icons could not be read:" << e.what();
        return {};
    }
}

QCoro::Task<QList<CategoryIcon>> CategoryIconPresenter::refresh() const {
    CategoryAPI api;
    const APIResult result = co_await api.iconList();
    // An empty result can mean a failed request as well as an empty library.
    if (!result.isSuccess()) co_return QList<CategoryIcon>();
    const std::optional<QList<CategoryIcon>> icons = result.dataAs<QList<CategoryIcon>>();
    if (!icons) {
        qCWarning(lcNet) << "category icons: the answer holds no list";
        co_return QList<CategoryIcon>();
    }
    try {
        CategoryIconDao().saveAll(*icons, {.clearAllAtFirst = true});
    } catch (const std::exception& e) {
        // A failed store is just logged; the downloaded list is still returned below.
        qCWarning(lcDb) << "category icons could not be stored:" << e.what();
    }
    co_return *icons;
}
