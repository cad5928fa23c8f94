/*
 * Shows the bill types as a sheet of rows and hands the user's choice to one callback. A tap goes
 * to _choice, whose answer decides between reporting the value at once and redrawing the check
 * marks; Confirm reports the value as it stands at that moment. Nothing here closes the sheet, so
 * the callback has to do that.
 */
#include "ui/export/export_bill_type_sheet.h"

#include "generated/s.h"
#include "ui/export/csv_exporter.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

ExportBillTypeSheet::ExportBillTypeSheet(std::optional<QList<int>> start, OnChosen onChosen, QWidget* parent)
    : AbsListSheetState<int>({.title = S::of().export_bill_type(), .data = ExportPresenter::typeChoices()}, parent),
      _choice(std::move(start)), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("exportBillTypeSheet"));
}

// The rows come from the program itself and match those given to the constructor. With
// needRefresh() false and loadFromAPI() empty, there is no remote source.
QCoro::Task<std::optional<QList<int>>> ExportBillTypeSheet::loadFromDB() { co_return ExportPresenter::typeChoices(); }

QCoro::Task<bool> ExportBillTypeSheet::needRefresh(std::optional<QList<int>>) { co_return false; }

QCoro::Task<std::optional<QList<int>>> ExportBillTypeSheet::loadFromAPI() { co_return std::nullopt; }

void ExportBillTypeSheet::tap(int type) {
    if (_choice.tap(type)) {
        if (_onChosen) _onChosen(_choice.value());
        return;
    }
    // The tapped row is still on the stack: rows are rebuilt once its event has ended.
    QPointer<ExportBillTypeSheet> self(this);
    // Having this as its context also cancels the call when the sheet is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->rebuild();
    });
}

void ExportBillTypeSheet::confirm() {
    if (_onChosen) _onChosen(_choice.value());
}

// The code -1 stands for the "All" row, so it takes its title and icon from here instead of from
// CsvExporter::typeName(). Rows hold no check state of their own: a changed choice shows only
// after rebuild() makes them anew.
QWidget* ExportBillTypeSheet::buildItem(const int& type, int) {
    const QString title = type == -1 ? S::of().all() : CsvExporter::typeName(type);
    QWidget* check = nullptr;
    if (_choice.isChosen(type)) {
        check = new IconView({.glyph = type == -1 ? QStringLiteral("done_all") : QStringLiteral("check"),
                              .size = metrics::size::icon,
                              .role = QStringLiteral("secondary")});
        check->setObjectName(QStringLiteral("typeCheck"));
    }
    auto* row = new ZVListTile({.title = title, .trailing = check, .onTap = [this, type] { tap(type); }});
    row->setObjectName(QStringLiteral("type_%1").arg(type));
    row->setAccessibleName(title);
    return row;
}

QList<ActionItem> ExportBillTypeSheet::buildActions() {
    ActionItem confirmAction;
    confirmAction.text = S::of().common_confirm();
    confirmAction.highlighted = true;
    confirmAction.onPressed = [this] { confirm(); };
    return {confirmAction};
}
