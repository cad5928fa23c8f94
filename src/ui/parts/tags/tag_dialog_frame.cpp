/*
 * Chooses the frame for a tag screen: a bottom sheet where Responsive reports no desktop, else a
 * named dialog whose content gets no padding from the frame.
 */
#include "ui/parts/tags/tag_dialog_frame.h"

#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/sheet/sheets.h"

namespace tag_ops_view {

int present(const QWidget* context, QWidget* content, const QString& name) {
    if (!Responsive::isDesktop(context)) return openSheet(context, [content] { return content; });
    auto* dialog = new ZVDialogReact({.content = content, .contentPadding = QMargins()});
    return showZVDialog(context, dialog, {.barrierDismissible = true, .name = name});
}

} // namespace tag_ops_view
