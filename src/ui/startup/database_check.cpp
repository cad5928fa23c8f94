#include "ui/startup/database_check.h"

#include "core/sync/data_syncer_v2.h"
#include "database/sqlite_malformed_checker.h"
#include "database/wal_check.h"
#include "generated/s.h"
#include "ui/base/toast.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <qcoro/qcorotask.h>

namespace DatabaseCheck {

namespace database_check_impl {

QCoro::Task<void> startSyncTask() { co_await dataSyncerV2().startSync(); }

// Not awaited: the new file fills while the program goes on.
void startSyncDetached() { detach(startSyncTask(), "sync of the new database"); }

bool& dialogOpen() {
    static bool open = false;
    return open;
}

// What the repair did: both counts and where the damaged file was kept.
void tellResult(QWidget* context, const SqliteMalformedChecker::RepairResult& result) {
    if (!context) return;
    auto* dialog = new ZVDialogReact({
        .title = S::of().sqlite_repair_done(),
        .message = S::of().sqlite_repair_done_message(
            QString::number(result.salvaged + result.tags + result.plans + result.assets + result.logs),
            QString::number(result.lost), QDir::toNativeSeparators(result.movedTo)),
        .withConfirm = true,
    });
    showZVDialog(context, dialog, {.name = QStringLiteral("db_repaired")});
}

// Rows read back from past a tear in the log, and where the log's copy was kept.
void tellTornLog(QWidget* context, const wal_check::Finding& f) {
    auto* dialog = new ZVDialogReact({
        .title = S::of().sqlite_wal_torn(),
        .message = S::of().sqlite_wal_torn_message(QString::number(f.restored), QDir::toNativeSeparators(f.copy)),
        .withConfirm = true,
    });
    showZVDialog(context, dialog, {.name = QStringLiteral("db_wal_torn")});
}

void offerRepair(QWidget* context) {
    if (dialogOpen()) return;
    dialogOpen() = true;
    ports::interruptSync();
    QPointer<QWidget> ctx(context);
    auto* dialog = new ZVDialogReact({
        .title = S::of().sqlite_file_malformed(),
        .message = S::of().sqlite_file_malformed_message(),
        .confirmText = S::of().sqlite_file_malformed_fix(),
        .confirmColor = AppTheme::current().scheme.error,
        .onConfirm =
            [ctx] {
                dialogOpen() = false;
                const auto result = SqliteMalformedChecker::repairDBMalformed({
                    .resetSync = [] { dataSyncerV2().reset(); },
                    .startSync = [] { startSyncDetached(); },
                });
                if (result.ok) {
                    // Shown once the repair dialog has closed.
                    if (ctx) QTimer::singleShot(0, ctx.data(), [ctx, result] { tellResult(ctx, result); });
                    return;
                }
                qCWarning(lcDb) << "database: repair failed:" << result.error;
                Toast::error(ctx, S::of().common_operation_failed());
            },
        .withConfirm = true,
    });
    QObject::connect(dialog, &QObject::destroyed, [] { dialogOpen() = false; });
    showZVDialog(context, dialog,
                 {.barrierDismissible = false, .escapeCloses = false, .name = QStringLiteral("db_malformed")});
}

} // namespace database_check_impl

void schedule(QWidget* context, int delayMs) {
    QPointer<QWidget> ctx(context);
    // A query that meets damage later offers the same repair.
    SqliteMalformedChecker::setDamageListener([ctx] {
        if (ctx) database_check_impl::offerRepair(ctx);
    });
    QTimer::singleShot(delayMs, context, [ctx] {
        if (!ctx) return;
        // quick_check reads the whole file: on a worker, over a connection of its own.
        SqliteMalformedChecker::checkDBMalformedAsync(ctx, [ctx](bool damaged) {
            if (!ctx) return;
            // The file is open by now: a torn log found at its opening is told first.
            if (auto torn = wal_check::takeLastFinding()) database_check_impl::tellTornLog(ctx, *torn);
            if (damaged) database_check_impl::offerRepair(ctx);
        });
    });
}

bool run(QWidget* context) {
    if (!SqliteMalformedChecker::checkDBMalformed()) return false;
    database_check_impl::offerRepair(context);
    return true;
}

} // namespace DatabaseCheck
