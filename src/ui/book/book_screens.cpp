/*
 * Connects the book pages to the places that open them: a home opener, two in-app link targets and
 * the month picker's form callback. install only stores these handlers; a page is built when one
 * of them is called.
 */
#include "ui/book/book_screens.h"

#include "core/book_manager.h"
#include "core/goto_handler.h"
#include "logic/doors/home_routes.h"
#include "ui/base/base.h"
#include "ui/book/book_list_page.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/book/book_submit_page.h"
#include "ui/parts/date/zv_year_month_picker.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace book_screens {

void install() {
    home_routes::registerOpener(QStringLiteral("book_list"), [](QWidget* c) { BookListPage::start(c); });
    GotoHandler::instance().registerTarget(QStringLiteral("open_book"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        // Without a widget there is nothing to open the page from, so the target logs it and
        // reports false.
        if (!w) {
            qCWarning(lcUi) << "book list: no window to open in";
            return false;
        }
        BookListPage::start(w);
        return true;
    });
    // "open_clear": the page that clears a book's bills, without a book chosen (it asks for its
    // confirmation code before anything is deleted).
    GotoHandler::instance().registerTarget(QStringLiteral("open_clear"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        if (!w) {
            qCWarning(lcUi) << "clear book: no window to open in";
            return false;
        }
        gotoPage(w, new ClearBookPage(std::nullopt));
        return true;
    });
    // The current book is looked up at each call, not when install runs, so a later switch of book
    // is respected.
    MonthPickerRangeLayout::setOpenBookForm(
        [](const QWidget* context) { BookSubmitPage::show(context, BookManager::instance().currentBook()); });
}

} // namespace book_screens
