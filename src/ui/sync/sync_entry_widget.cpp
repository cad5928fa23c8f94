/*
 * Builds the home card for the first sync and keeps it in step with the shared sync state. Each
 * change of that state or of the theme runs rebuild(), which asks sync_entry_logic whether to show
 * the card and what to write on it. A tap goes through tapped(), which either starts a detached
 * run or shows a toast.
 */
#include "ui/sync/sync_entry_widget.h"

#include "core/sync/data_syncer_v2.h"
#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/toast.h"
#include "ui/sync/sync_entry_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <qcoro/qcorotask.h>

namespace sync_entry_widget_impl {

// The pointer is a parameter, so it is copied into the coroutine and the run needs nothing from
// the card.
QCoro::Task<void> startSync(DataSyncerV2* syncer) { co_await syncer->startSync(); }

} // namespace sync_entry_widget_impl

SyncEntryWidget::SyncEntryWidget(QWidget* parent) : SyncEntryWidget(&dataSyncerV2(), parent) {}

SyncEntryWidget::SyncEntryWidget(DataSyncerV2* syncer, QWidget* parent) : ZVTapRow(parent), _syncer(syncer) {
    setObjectName(QStringLiteral("syncEntry"));
    setCorners(buildRoundCorner({.size = metrics::radius::m}));
    setOnTap([this] { tapped(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    _text = themedLabel(QString(), textformat::body, false);
    _spinner = new ActivityIndicator(metrics::size::spinner, this);
    row->addWidget(_text, 1);
    row->addWidget(_spinner);
    connect(&syncStateProvider(), &StateNode::changed, this, &SyncEntryWidget::rebuild);
    AppTheme::watch(this, [this] { rebuild(); });
    rebuild();
}

QString SyncEntryWidget::lineText() const { return _text->text(); }

// isHidden() reads the spinner's own flag, so the answer also holds while the card's window is not
// on screen.
bool SyncEntryWidget::spinnerShown() const { return !_spinner->isHidden(); }

void SyncEntryWidget::rebuild() {
    if (!sync_entry_logic::isShown(_syncer->getLastSyncTimeInSec())) {
        setVisible(false);
        setFixedSize(0, 0);
        return;
    }
    // Lifts the limits of setFixedSize(0, 0), which sets both minimum and maximum; without this a
    // card hidden once would come back with no size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const SyncState& state = syncStateProvider().value();
    _text->setText(sync_entry_logic::lineText(state));
    setAccessibleName(_text->text());
    _spinner->setVisible(state.syncing);
    setVisible(true);
    update();
}

void SyncEntryWidget::tapped() {
    if (sync_entry_logic::tapMayStart(Clock::nowSeconds(), _syncer->getLastSyncTimeInSec())) {
        detach(sync_entry_widget_impl::startSync(_syncer), "sync from the entry");
    } else {
        Toast::show(this, S::of().common_refresh_too_quick());
    }
}

// Starts a run at once, without the time check that tapped() makes.
void SyncEntryWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) detach(sync_entry_widget_impl::startSync(_syncer), "sync from the entry");
}
