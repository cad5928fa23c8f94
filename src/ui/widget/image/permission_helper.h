#pragma once

#include <QtCore/QString>

class QWidget;

namespace permission_helper {
// A failed image pick: the toast "图片选择失败" and a crash report with the error text.
void onNoImagePermission(const QWidget* context, const QString& text);
} // namespace permission_helper
