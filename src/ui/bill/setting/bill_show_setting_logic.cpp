/*
 * Ties each bill display switch to its shared provider, its setting key and its title, and flips
 * it. toggle() changes the provider first, then stores the value locally, then sends it to the
 * server in a detached task whose failure is only logged. demoItem() builds a sample bill in
 * memory, on which the effect of the switches can be shown.
 */
#include "ui/bill/setting/bill_show_setting_logic.h"

#include "bean/category.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/user_api.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <QCoroTask>

namespace bill_show_setting_logic_impl {

using bill_show_setting_logic::Switch;

home_providers::Switch& providerOf(Switch s) {
    switch (s) {
    case Switch::ShowIcon: return home_providers::billShowIconSwitchProvider();
    case Switch::FullCategory: return home_providers::billFullCategorySwitchProvider();
    // Leaves the switch for the return below, so that every path returns a provider. A new enum
    // value without a case of its own would end up there too and share the remark-first provider.
    case Switch::RemarkFirst: break;
    }
    return home_providers::billRemarkFirstSwitchProvider();
}

// The arguments are taken by value because toggle() does not wait: the coroutine still needs them
// after its caller has returned.
QCoro::Task<void> send(QString uid, QString key, int value) {
    try {
        nlohmann::ordered_json v = nlohmann::ordered_json::object();
        // The body has a single field, such as {"billshowicon": 1}.
        v[key.toStdString()] = value;
        UserAPI api;
        co_await api.updateConfig(uid, v);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "bill display switch not sent:" << e.what();
    }
}

} // namespace bill_show_setting_logic_impl

namespace bill_show_setting_logic {

using namespace bill_show_setting_logic_impl;

// The same string names the local setting, the field sent to the server and the tile's object name
// on the page, so changing one affects all three.
QString keyOf(Switch s) {
    switch (s) {
    case Switch::ShowIcon: return QStringLiteral("billshowicon");
    case Switch::FullCategory: return QStringLiteral("billfullcategory");
    case Switch::RemarkFirst: break;
    }
    return QStringLiteral("billremarkfirst");
}

QString titleOf(Switch s) {
    switch (s) {
    case Switch::ShowIcon: return S::of().bill_show_category_icon();
    case Switch::FullCategory: return S::of().bill_full_category();
    case Switch::RemarkFirst: break;
    }
    return S::of().bill_remark_first();
}

bool valueOf(Switch s) { return providerOf(s).get()->value(); }

void toggle(Switch s) {
    // Held for the whole call, so that the value read and the value set belong to the same
    // provider.
    const auto provider = providerOf(s).get();
    const bool on = !provider->value();
    provider->set(on);
    UserApiConfigs::updateUserSwitch(keyOf(s), on ? 1 : 0);
    const QString uid = AccountManager::instance().getLoginUserId();
    // With nobody signed in the flip stays local. A failed send does not undo it either.
    if (!uid.isEmpty()) detach(send(uid, keyOf(s), on ? 1 : 0), QStringLiteral("bill display switch"));
}

QString semanticsText(const QString& title, bool on) {
    const S& t = S::of();
    return title + QLatin1Char(' ') + (on ? t.a11y_switch_on() : t.a11y_switch_off()) + QLatin1Char(' ') +
           t.a11_double_click_to_toggle();
}

Bill demoItem(const QString& userId, qint64 nowSecs) {
    auto parent = std::make_shared<Category>(QStringLiteral("三餐"), 0);
    parent->id = 11849187;
    parent->level = 1;
    parent->parentId = -1;
    parent->sort = 0;
    parent->bookId = -1;
    parent->icon = ServerHostConfig::getResUrl(QStringLiteral("cateic_yinshi.png"));
    auto breakfast = std::make_shared<Category>(QStringLiteral("早餐"), 0);
    breakfast->id = 113582389;
    breakfast->level = 2;
    breakfast->parentId = parent->id;
    breakfast->sort = 502;
    breakfast->bookId = -1;
    breakfast->icon = ServerHostConfig::getResUrl(QStringLiteral("ic_cate2_zaocan.png"));

    Bill b;
    b.userid = userId;
    b.type = 0;
    b.money = 12.0;
    b.remark = QStringLiteral("今天吃豆浆油条");
    b.time = nowSecs;
    b.status = 1;
    b.category = breakfast;
    // The breakfast category knows its parent only by id, so the parent itself, with its name and
    // icon, is attached to the bill here.
    b.editSide().parentCategory = parent;
    return b;
}

} // namespace bill_show_setting_logic
