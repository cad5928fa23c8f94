/*
 * Builds a spacer of fixed height that takes no focus and lets mouse events through to what lies
 * under it.
 */
#include "ui/widget/compat/safe_area_empty.h"

SafeAreaEmpty::SafeAreaEmpty(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("safeAreaEmpty"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kMinBottom);
}
