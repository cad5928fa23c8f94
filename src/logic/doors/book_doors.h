#pragma once

#include <QtCore/QString>
#include <functional>
#include <optional>

class Book;
class QWidget;

// What the book form's cover preview is asked (found on the preview's widget).
class BookCoverPreview {
public:
    virtual ~BookCoverPreview() = default;
    // Shows the cover at once; none: the book's default look.
    virtual void setCover(std::optional<QString> cover) = 0;
};

// The screens and pieces of other areas that the book pages open and show, filled by
// installScreenParts(). An empty door leaves its control out.
struct BookDoors {
    // The category manager of the book on its spend (0) or income (1) tab.
    std::function<void(const QWidget* context, const Book& book, int tab)> manageCategories;
    // The home's header card in cover-only form, as the book form's preview; its widget is a
    // BookCoverPreview.
    std::function<QWidget*(std::optional<QString> cover)> coverPreview;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("manageCategories", bool(manageCategories));
        f("coverPreview", bool(coverPreview));
    }
};
BookDoors& bookDoors();
