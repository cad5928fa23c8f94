/*
 * Turns the menu form, login state, switches and pane key into the ordered list of entries to
 * show, without touching a widget. A fixed candidate list for the form sets the order and titles;
 * the candidates are then filtered by their own condition and by whether their page is registered,
 * and the survivors are marked as selected or not. It keeps no state, so the caller asks again
 * after each change.
 */
#include "ui/home_page/leftside/left_side_logic.h"

#include "generated/s.h"

namespace left_side_logic {

namespace left_side_logic_impl {

struct Candidate {
    const char* key;
    QString title;
    const char* icon;
    bool shown;
};

} // namespace left_side_logic_impl

QList<MenuEntry> entries(MenuForm form, const MenuInputs& in) {
    using left_side_logic_impl::Candidate;
    const S& s = S::of();
    const bool drawer = form == MenuForm::Drawer;
    // The switch alone is not enough: signed out, the entry is dropped from both lists.
    const bool baoxiao = in.signedIn && in.baoxiaoSwitch;
    QList<Candidate> all;
    // The side menu steers the right pane, so it alone lists bills and assets. Its search entry is
    // for the desktop form only, and its cards entry needs a login, whereas the drawer shows both
    // in each case.
    if (!drawer) {
        all = {
            {"bills", s.home_page(), "nav_home.svg", true},
            {"assets", s.asset_title_short(), "nav_asset.svg", in.assetSwitch},
            {"budgets", s.budget_manage_title_short(), "nav_budget.svg", true},
            {"baoxiao", s.baoxiao(), "nav_baoxiao.svg", baoxiao},
            {"search", s.common_search(), "nav_search.svg", form == MenuForm::Desktop},
            {"cards", s.card_manage_title_short(), "nav_card.svg", in.signedIn},
            {"install_repeat", s.repeattask_installment_title_short(), "nav_repeat.svg", in.signedIn},
            {"saving_plan", s.saving_plan_short(), "nav_saving.svg", in.signedIn},
            {"feedback", s.feedback_title_short(), "nav_guide.svg", true},
            {"settings", s.common_setting(), "nav_settings.svg", true},
        };
    } else {
        all = {
            {"budgets", s.budget_manage_title(), "nav_budget.svg", true},
            {"baoxiao", s.baoxiao_title(), "nav_baoxiao.svg", baoxiao},
            {"search", s.search_title(), "nav_search.svg", true},
            {"cards", s.card_manage_title(), "nav_card.svg", true},
            {"install_repeat", s.repeattask_installment_title(), "nav_repeat.svg", in.signedIn},
            {"saving_plan", s.saving_plan(), "nav_saving.svg", in.signedIn},
            {"feedback", s.feedback_title(), "nav_guide.svg", true},
            {"settings", s.title_settings_about(), "nav_settings.svg", true},
        };
    }
    QList<MenuEntry> out;
    for (const Candidate& c : all) {
        const QString key = QString::fromLatin1(c.key);
        const bool home = key == QLatin1String("bills");
        // Bills needs no registered page because the right pane builds it directly. If the
        // registered callback is unset, other entries are dropped: the side menu then holds bills
        // alone and the drawer is empty.
        if (!c.shown || (!home && !(in.registered && in.registered(key)))) continue;
        // In the side menu the entry of the pane key is selected, except feedback. In the drawer
        // only baoxiao can be: with the pane key "budgets", the side menu marks budgets and the
        // drawer marks nothing.
        bool selected = false;
        if (drawer)
            selected = key == QLatin1String("baoxiao") && in.paneKey == key;
        else
            selected = key != QLatin1String("feedback") && in.paneKey == key;
        out.append({key, c.title, QString::fromLatin1(c.icon), selected});
    }
    return out;
}

} // namespace left_side_logic
