#pragma once

#include <functional>

class QWidget;
namespace QCoro {
template <typename T>
class Task;
}

// The screens of other areas that the settings and labs pages show, filled by the wiring point.
// A row whose door is empty is left out.
struct SettingsDoors {
    // Pages of the right pane, also pushed as pages on narrow windows.
    std::function<QWidget*()> clearBook; // of the current book
    std::function<QWidget*()> category;  // of the current book, on its spend tab
    std::function<QWidget*()> currency;
    std::function<QWidget*()> billShow;
    // Opened in every form.
    std::function<void(const QWidget*)> openCurrency; // a sheet on desktop widths, else a page
    std::function<void(const QWidget*)> openTagManage;
    std::function<void(QWidget*)> openLoginRecords;
    std::function<void(const QWidget*)> openUserLog;
    // Rows of other areas.
    std::function<QWidget*()> baseCurrencyRow;
    std::function<QWidget*()> locationRow;
    // The PIN set-up sheet; true when a PIN was stored.
    std::function<QCoro::Task<bool>(const QWidget*)> setPin;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("clearBook", bool(clearBook));
        f("category", bool(category));
        f("currency", bool(currency));
        f("billShow", bool(billShow));
        f("openCurrency", bool(openCurrency));
        f("openTagManage", bool(openTagManage));
        f("openLoginRecords", bool(openLoginRecords));
        f("openUserLog", bool(openUserLog));
        f("baseCurrencyRow", bool(baseCurrencyRow));
        f("locationRow", bool(locationRow));
        f("setPin", bool(setPin));
    }
};

SettingsDoors& settingsDoors();
