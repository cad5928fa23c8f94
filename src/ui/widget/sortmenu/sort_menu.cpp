/*
 * Turns the sort entries into the choices of a simple options dialog and hands back the dialog's
 * own result.
 */
#include "ui/widget/sortmenu/sort_menu.h"

#include "ui/widget/dialog/zv_dialog_react.h"

namespace sort_menu {

QString shownLabel(const Entry& e, int currentCode, bool ascending) {
    if (e.code != currentCode) return e.label;
    return e.label + (ascending ? QStringLiteral("  \u2191") : QStringLiteral("  \u2193"));
}

int open(const QWidget* context, const Options& o) {
    QList<SimpleDialogChoice> choices;
    for (const Entry& e : o.entries) {
        // The tap action keeps its own copies of the code and the callback, so it refers neither
        // to the loop's entry nor to the options.
        const int code = e.code;
        auto pick = o.onPick;
        choices.append({.text = shownLabel(e, o.currentCode, o.ascending),
                        .onTap =
                            [pick, code] {
                                if (pick) pick(code);
                            },
                        .selected = e.code == o.currentCode});
    }
    return showSimpleOptionsDialog(context, o.title, o.subtitle, choices);
}

} // namespace sort_menu
