#pragma once

#include <QtCore/QString>

class QWidget;

namespace tag_ops_view {
// Shows a tag screen's content in the dialog frame that a tap outside closes; on windows too
// narrow for a dialog (40 % of their width) as a bottom sheet. Returns the route id.
int present(const QWidget* context, QWidget* content, const QString& name);
} // namespace tag_ops_view
