#pragma once

#include <functional>

class QWidget;

// Pages of the screen areas that the shared pickers open from their actions, filled from
// installScreenParts(). An empty door does nothing.
struct PickerDoors {
    std::function<void(const QWidget* context)> newAsset;        // the type choice, then the account form
    std::function<void(const QWidget* context)> bookList;        // the book manager
    std::function<void(const QWidget* context)> currencyManager; // sheet on desktop widths, else a page
    std::function<void(const QWidget* context)> tagManager;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("newAsset", bool(newAsset));
        f("bookList", bool(bookList));
        f("currencyManager", bool(currencyManager));
        f("tagManager", bool(tagManager));
    }
};
PickerDoors& pickerDoors();
