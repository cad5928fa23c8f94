/*
 * Decides what the type and bank pickers show and when the type list is fetched, as plain
 * functions without state.
 */
#include "ui/asset/assettype/asset_type_picker_logic.h"

namespace asset_type_picker {

QList<Group> rowsOf(const QList<AssetTypeWrapper>& catalogue) {
    QList<Group> rows{Group{}};
    rows << AssetTypeWrapper::buildGroups(catalogue);
    return rows;
}

// The leading row from rowsOf always counts as one, so a size of 1 means no stored group and 2
// means one group.
bool needsServer(const QList<Group>& localRows, bool gateOpen) { return localRows.size() < 2 || gateOpen; }

int columns(bool chinese) { return chinese ? 5 : 4; }

bool needsBankOrCoin(int stype) { return stype == 12 || stype == 21 || stype == 46; }

QString bankKindOf(int stype) { return stype == 46 ? QStringLiteral("coin") : QString(); }

QList<Bank> withFeedbackRow(QList<Bank> banks) {
    banks << Bank::newEmpty();
    return banks;
}

} // namespace asset_type_picker
