#pragma once

// Registers the book screens where others open them: the home's "book_list" opener, the in-app
// link "open_book" and the month picker's link to the current book's form.
namespace book_screens {
void install();
} // namespace book_screens
