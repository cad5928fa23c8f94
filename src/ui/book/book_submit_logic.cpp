/*
 * Holds the choices of the book form and turns them into a request and a stored book. Mode, start
 * day and type all end up in one config, whose range text is the rule; a later choice replaces the
 * rule of an earlier one. save checks the name, sends the values, stores the result locally and
 * then sends the events, in that order.
 */
#include "ui/book/book_submit_logic.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/local_writes.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "logic/category/manage_presenter.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace book_submit_logic {

// rule() reads range back, so the raw text is kept beside whatever setRangeValue takes from it.
BookConfig configWith(const std::optional<QString>& rule) {
    BookConfig c;
    c.range = rule;
    c.setRangeValue(rule);
    return c;
}

} // namespace book_submit_logic

BookSubmitLogic::BookSubmitLogic(std::optional<Book> editBook) : _edit(std::move(editBook)) {
    if (_edit) {
        _config = book_submit_logic::configWith(_edit->config ? _edit->config->range : std::nullopt);
        _startDay = _config->startDay;
    }
}

// No rule, an empty one and a custom month all count as Monthly. Quarterly has no option in
// chooseMode; it can only come from the edited book or a chosen type.
BookSubmitLogic::Mode BookSubmitLogic::mode() const {
    const std::optional<QString> r = rule();
    if (r == QStringLiteral("q")) return Mode::Quarterly;
    if (r == QStringLiteral("y")) return Mode::Annual;
    if (r == QStringLiteral("all")) return Mode::All;
    return Mode::Monthly;
}

QString BookSubmitLogic::modeTitle(Mode m) {
    switch (m) {
    case Mode::Quarterly: return S::of().book_display_mode_quarter();
    case Mode::Annual: return S::of().book_display_mode_annual();
    case Mode::All: return S::of().book_display_mode_all();
    case Mode::Monthly: break;
    }
    return S::of().book_display_mode_monthly();
}

bool BookSubmitLogic::showsStartDay() const {
    const std::optional<QString> r = rule();
    return !r || r->isEmpty() || (_config && _config->isCustomMonth());
}

// Option 0, like any other number not listed, drops the config, so rule() is none and mode() gives
// Monthly.
void BookSubmitLogic::chooseMode(int option) {
    switch (option) {
    case 1: _config = book_submit_logic::configWith(QStringLiteral("y")); break;
    case 2: _config = book_submit_logic::configWith(QStringLiteral("all")); break;
    default: _config.reset(); break;
    }
}

// Day 28 is taken; 0 or 29 leaves both the shown day and the rule as they were.
void BookSubmitLogic::chooseStartDay(int day) {
    if (day < 1 || day > kMaxStartDay) return;
    _startDay = day;
    _config = book_submit_logic::configWith(BookConfig::buildRangeValue(day));
}

void BookSubmitLogic::chooseType(const BookType& type) {
    _type = type;
    _config = book_submit_logic::configWith(type.range);
}

// The size counts UTF-16 units after trimming: 24 pass, 25 are refused, and an emoji outside the
// basic plane uses two.
std::optional<QString> BookSubmitLogic::nameError(const QString& name) {
    const QString n = name.trimmed();
    // The same fixed texts in every language.
    if (n.isEmpty()) return QStringLiteral("请输入账本名称");
    if (n.size() > kMaxNameLength) return QStringLiteral("名称不能超过24个字符");
    return std::nullopt;
}

nlohmann::ordered_json BookSubmitLogic::values(const QString& name, const std::optional<QString>& cover) const {
    return BookAPI::buildSubmitValues(name.trimmed(), cover, _type ? _type->type : std::nullopt,
                                      _edit ? std::optional<qint64>(_edit->bookid) : std::nullopt, rule());
}

QCoro::Task<std::optional<Book>> BookSubmitLogic::save(QString name, std::optional<QString> cover) {
    if (_saving) co_return std::nullopt;
    if (const auto error = nameError(name)) {
        functions::toast(*error);
        co_return std::nullopt;
    }
    // Set before the first suspension, so a second call during the request ends at the check above
    // and sends nothing.
    _saving = true;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await BookAPI().submit(uid, values(name, cover));
    _saving = false;
    if (!result.isSuccess()) co_return std::nullopt;
    std::optional<Book> answer = result.dataAs<Book>();
    if (!answer) co_return std::nullopt;
    Book saved = *answer;
    std::optional<QString> previousRule;
    if (_edit) {
        previousRule = _edit->config ? _edit->config->range : std::nullopt;
        // An edit starts from the book as it was opened and takes only name and cover from the
        // answer and the config from the form; its other fields are kept.
        Book edited = *_edit;
        edited.name = saved.name;
        edited.cover = saved.cover;
        edited.config = _config;
        saved = edited;
    }
    BookListPresenterImpl::localWrites().count();
    try {
        BookDao().insertOrReplace(saved);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "book form: the saved book could not be stored:" << e.what();
    }
    send(events::bookRefreshLocal, {saved.visible});
    if (!_edit) {
        ports::shortcutsBookChanged();
        // The server gave the new book its categories: stored now, its bills show them at once.
        detach(ManagePresenter::refreshBook(saved.bookid), QStringLiteral("new book categories"));
    }
    if (saved.bookid == BookManager::instance().getCurrentBookId()) {
        BookManager::instance().updateCurrentBook(saved);
        send(events::bookSubmit, saved);
        // Changing "y" to "all" on the current book sends this; a mere new name does not.
        if (rule() != previousRule) send(events::bookRangeChanged);
    }
    co_return saved;
}
