#include "ui/sync/sync_entry_widget.h"

#include "core/clock.h"
#include "core/sync/data_syncer_v2.h"
#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/toast.h"
#include "ui/sync/sync_entry_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <qcoro/qcorotask.h>

namespace sync_entry_widget_impl {

QCoro::Task<void> startSync(DataSyncerV2* syncer) { co_await syncer->startSync(); }

} // namespace sync_entry_widget_impl

SyncEntryWidget::SyncEntryWidget(QWidget* parent) : SyncEntryWidget(&dataSyncerV2(), parent) {}

SyncEntryWidget::SyncEntryWidget(DataSyncerV2* syncer, QWidget* parent) : QWidget(parent), _syncer(syncer) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    _text = new QLabel(this);
    _spinner = new ActivityIndicator(8, this);
    row->addWidget(_text, 1);
    row->addWidget(_spinner);
    setCursor(Qt::PointingHandCursor);
    connect(&syncStateProvider(), &StateNode::changed, this, &SyncEntryWidget::rebuild);
    AppTheme::watch(this, [this] { rebuild(); });
    rebuild();
}

QString SyncEntryWidget::lineText() const { return _text->text(); }

bool SyncEntryWidget::spinnerShown() const { return !_spinner->isHidden(); }

void SyncEntryWidget::rebuild() {
    if (!sync_entry_logic::isShown(_syncer->getLastSyncTimeInSec())) {
        setVisible(false);
        setFixedSize(0, 0);
        return;
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const SyncState& state = syncStateProvider().value();
    _text->setText(sync_entry_logic::lineText(state));
    QPalette pal = _text->palette();
    pal.setColor(QPalette::WindowText, AppTheme::current().scheme.onSurface);
    _text->setPalette(pal);
    _spinner->setVisible(state.syncing);
    setVisible(true);
    update();
}

void SyncEntryWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this).paint(p, QRectF(rect()));
}

void SyncEntryWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    if (sync_entry_logic::tapMayStart(Clock::nowSeconds(), _syncer->getLastSyncTimeInSec())) {
        sync_entry_widget_impl::startSync(_syncer);
    } else {
        Toast::show(this, S::of().common_refresh_too_quick());
    }
}

void SyncEntryWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) sync_entry_widget_impl::startSync(_syncer);
}
