/*
 * Shows or collapses the spinner button whenever the shared sync state changes, reading that state
 * afresh each time instead of keeping a copy.
 */
#include "ui/sync/sync_ing_action_button.h"

#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "ui/base/toast.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>

SyncIngActionButton::SyncIngActionButton(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    _spinner = new ActivityIndicator(8, this);
    row->addWidget(_spinner);
    setCursor(Qt::PointingHandCursor);
    setToolTip(S::of().sync_ing());
    connect(&syncStateProvider(), &StateNode::changed, this, &SyncIngActionButton::rebuild);
    rebuild();
}

void SyncIngActionButton::rebuild() {
    const bool syncing = syncStateProvider().value().syncing;
    if (syncing) {
        // Undoes the fixed zero size of the idle state, which would otherwise keep the button
        // invisible when the next run begins.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(0, 0);
    }
    setVisible(syncing);
}

void SyncIngActionButton::mouseReleaseEvent(QMouseEvent* e) {
    // A release that arrives after the run has ended shows no toast.
    if (e->button() == Qt::LeftButton && syncStateProvider().value().syncing) Toast::show(this, S::of().sync_ing());
}
