/*
 * Follows the shared sync state with a spinner button that appears and disappears by itself. The
 * state node's change signal drives rebuild, which sets both size and visibility. The first call
 * in the constructor covers a sync that is already running.
 */
#include "ui/parts/sync/sync_ing_action_button.h"

#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "ui/base/toast.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

SyncIngActionButton::SyncIngActionButton(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("syncIngAction"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    _spinner = new ActivityIndicator(metrics::size::spinner, this);
    // Lets clicks on the spinner reach the button beneath it.
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_spinner, 0, Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(S::of().sync_ing());
    setAccessibleName(S::of().sync_ing());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The state is checked again because the sync may have ended by the time of the click.
        if (syncStateProvider().value().syncing) Toast::show(this, S::of().sync_ing());
    });
    connect(&syncStateProvider(), &StateNode::changed, this, &SyncIngActionButton::rebuild);
    rebuild();
}

void SyncIngActionButton::rebuild() {
    const bool syncing = syncStateProvider().value().syncing;
    if (syncing) {
        // setFixedSize(0, 0) below sets both the minimum and the maximum, so both have to be
        // lifted before the button can grow again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(0, 0);
    }
    setVisible(syncing);
}

void SyncIngActionButton::paintEvent(QPaintEvent*) {
    // The spinner draws itself as a child; the button adds only the focus ring.
    if (!hasFocus()) return;
    QPainter p(this);
    rowpaint::focusRingEllipse(p, QRectF(rect()));
}
