/*
 * Builds the yearly card's figures from statistics passed in and installment plans read from the
 * database. The config is made first, then plans lacking a category get one looked up by id. Last,
 * applyInstallments receives the config together with the plans and the chosen books.
 */
#include "ui/share/yearcard/share_card_provider.h"

#include "bean/bean_env.h"
#include "bean/filter/book_filters.h"
#include "bean/installment.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"

namespace share_card {

std::optional<year_card_logic::YearCardConfig> load(const ShareCardParams& params) {
    const QString uid = BeanEnv::loginUserId();
    const User* signedIn = AccountManager::instance().user();
    if (uid.isEmpty() || !signedIn) return std::nullopt;
    User user = *signedIn;
    const qint64 regTime = user.registTime().toSecsSinceEpoch();
    auto config =
        year_card_logic::YearCardConfig::fromTimeRangeStat(params.year, params.result, regTime, user.dayCount());
    QList<Installment> plans = InstallmentDao().listByYear(uid, params.year);
    // A plan read from its row may carry only its category's id.
    for (Installment& plan : plans) {
        // Plans without data, with a category already set or without a category id stay as read;
        // an id that finds no row keeps the plan, uncategorised.
        if (!plan.data || plan.data->category || !plan.data->cateid) continue;
        if (const auto c = CategoryDao().findById(*plan.data->cateid))
            plan.data->category = std::make_shared<const Category>(*c);
    }
    BookFilter books;
    books.addAll(params.books);
    year_card_logic::applyInstallments(config, plans, books);
    return config;
}

} // namespace share_card
