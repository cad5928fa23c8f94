/*
 * Resolves the budget card's style and type from per-user settings and stores a new choice; style
 * 0 means hidden.
 */
#include "logic/budget/budget_helper_logic.h"

#include "core/account_manager.h"
#include "utils/kv.h"
#include "utils/ui_hooks.h"

namespace budget_helper {

// A fixed text of the program, in every language.
constexpr const char* kReopenToast = "可以在 设置 页面重新开启此模块";

BudgetEntrySettings enableBudgetEntry(qint64 bookId) {
    if (!AccountManager::instance().isLogin()) return {.style = 0, .type = 0};
    const QString styleKey = QString::fromLatin1(kStyleKey);
    // The style key alone decides: once switchBudgetEntry has stored it, the per-book switch is no
    // longer read, whatever the book.
    if (KV::containsUserKey(styleKey)) {
        return {.style = int(KV::getUserInt(styleKey).value_or(1)),
                .type = int(KV::getUserInt(QString::fromLatin1(kTypeKey)).value_or(0))};
    }
    // A book without a stored switch counts as on, giving style 1 and type 0.
    const bool legacyOn = KV::getUserBool(QString::fromLatin1(kLegacyBookKey) + QString::number(bookId), {.def = true});
    return {.style = legacyOn ? 1 : 0, .type = 0};
}

void switchBudgetEntry(int style, int type, bool showToast) {
    KV::saveUserInt(QString::fromLatin1(kStyleKey), style);
    KV::saveUserInt(QString::fromLatin1(kTypeKey), type);
    if (style == 0 && showToast) functions::toast(QString::fromUtf8(kReopenToast));
}

} // namespace budget_helper
