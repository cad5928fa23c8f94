/*
 * Empties a layout by taking its first item until none is left, calling itself for nested layouts.
 */
#include "ui/base/clear_layout.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace kit {

void clearLayout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* nested = item->layout()) clearLayout(nested);
        // A nested layout is itself the item, so this deletes it once emptied.
        delete item;
    }
}

} // namespace kit
