#pragma once

#include "ui/widget/appbar/zv_app_bar.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

// The theme module's builders of the standard bar and list row.
namespace app_theme {

struct AppBarOptions {
    QList<QWidget*> actions;
    std::optional<QColor> backgroundColor;
    bool centerTitle = false;
    QWidget* leading = nullptr;
    std::function<void()> onTap;
    bool tapScrollToTop = false;
    QWidget* titleWidget = nullptr; // replaces the title text
    bool withDivider = true;
};
// A ZVAppBar with these values and the automatic back arrow allowed.
ZVAppBar* buildAppBar(const QString& title, const AppBarOptions& o = {});

struct ListTitleOptions {
    std::function<void()> onTap;
    QWidget* trailingWidget = nullptr;
};
// A list row: the title, and the trailing view or the value as 14 px text ("" without one).
// With onTap it takes Tab focus and Space or Enter run it.
QWidget* buildListTitle(const QString& title, const std::optional<QString>& value, const ListTitleOptions& o = {});

} // namespace app_theme
