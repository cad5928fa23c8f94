#pragma once

#include "bean/asset_type.h"

#include <QtCore/QList>

// The rules of the type and bank pickers, without widgets.
namespace asset_type_picker {

using Group = AssetTypeWrapper::Group;

// The picker's rows: one leading row (no name, no types) for the installment entry, then the
// catalogue's groups; types before the first heading are dropped.
QList<Group> rowsOf(const QList<AssetTypeWrapper>& catalogue);
// Whether the server is asked: no group stored yet, or the catalogue's gate has run out.
bool needsServer(const QList<Group>& localRows, bool gateOpen);
// Grid columns: 5 in Chinese, else 4.
int columns(bool chinese);
// Sub types that take a bank's (12, 21) or a coin's (46) icon; the bank table's kind for them.
bool needsBankOrCoin(int stype);
QString bankKindOf(int stype);

// The rows of the bank picker: the banks, then the one empty bank of the feedback row.
QList<Bank> withFeedbackRow(QList<Bank> banks);

} // namespace asset_type_picker
