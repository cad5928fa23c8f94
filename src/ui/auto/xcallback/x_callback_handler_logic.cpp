/*
 * Turns an x-callback link into a prefilled bill entry or opens the automatic recording page.
 * install() hooks process() into RootHooks; process() checks the host and picks a handler by path.
 * For a bill, billOf() reads and checks the query and gotoAddPage() passes the result to the
 * registered opener. Nothing is stored here: the entry opens with the bill, and its parameters are
 * logged through the callback that receives the saved one. The functions in openers() must be set
 * for a page to open.
 */
#include "ui/auto/xcallback/x_callback_handler_logic.h"

#include "bean/bill_extra.h"
#include "bean/bill_time.h"
#include "bean/book.h"
#include "bean/category.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/category_dao.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrlQuery>

namespace x_callback_handler_logic_impl {

using Json = nlohmann::ordered_json;

// In lower case because process() lowers the link's host before comparing.
QString linkHost() { return AppConfig::string("links.app_link_host", QStringLiteral("x-callback-url")).toLower(); }

// Gives 0 to 15 for a hex digit in either case and -1 for any other character, which
// percentDecoded() treats as a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes as UTF-8 bytes; none for a broken escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    // Works on bytes, since one character may be spread over several escapes and can only be
    // decoded once they are all collected.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        // An escape needs two more bytes: "%4" has size 2, so 0 + 2 >= 2 and it is refused, while
        // "%41" passes and gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= in.size()) return std::nullopt;
        const int hi = hexValue(in[i + 1]);
        const int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = decoder.decode(out);
    if (decoder.hasError()) return std::nullopt;
    return result;
}

// An integer parameter read leniently: a decimal integer text, else the default.
qint64 lenientInt(const QUrlQuery& q, const QString& key, qint64 def) {
    if (!q.hasQueryItem(key)) return def;
    // Wrapped as a JSON text because parseAsInt() takes a JSON value.
    return BillExtra::parseAsInt(Json(q.queryItemValue(key, QUrl::FullyDecoded).toStdString()), def);
}

std::optional<QString> item(const QUrlQuery& q, const QString& key) {
    // Keeps a missing key apart from an empty value, which queryItemValue() alone would both
    // return as an empty text. billOf() needs this for the amount.
    if (!q.hasQueryItem(key)) return std::nullopt;
    return q.queryItemValue(key, QUrl::FullyDecoded);
}

Json textOrNull(const std::optional<QString>& t) { return t ? Json(t->toStdString()) : Json(nullptr); }

} // namespace x_callback_handler_logic_impl

using namespace x_callback_handler_logic_impl;

XCallbackHandler::Openers& XCallbackHandler::openers() {
    static Openers o;
    return o;
}

// Text made only of spaces counts as no remark.
std::optional<QString> XCallbackHandler::getRemark(const std::optional<QString>& remark) {
    if (!remark) return std::nullopt;
    const QString t = remark->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// A text that cannot be decoded is returned unchanged rather than dropped. "100%" ends in a broken
// escape and so stays "100%".
std::optional<QString> XCallbackHandler::decodeTextFromUrlParameter(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    if (std::optional<QString> d = percentDecoded(*text)) return d;
    qCWarning(lcUi) << "解码失败: a broken percent escape; the text stays as it came";
    return text;
}

// Checks that the argument is an object with a text under "url" before using it, as a wrong JSON
// type would throw in get(). A link for another host or an unknown path gives false.
bool XCallbackHandler::process(QObject* context, const Json& argument) {
    if (!argument.is_object()) return false;
    const auto it = argument.find("url");
    if (it == argument.end() || !it->is_string()) return false;
    const QUrl url(QString::fromStdString(it->get<std::string>()), QUrl::TolerantMode);
    if (!url.isValid()) return false;
    if (url.host().toLower() != linkHost()) return false;
    const QString path = url.path();
    if (path == QLatin1String("/auto/addbill")) return gotoAddPage(context, url).result;
    if (path == QLatin1String("/appstore/iae")) processIAE(context, url);
    return false;
}

bool XCallbackHandler::processIAE(QObject* context, const QUrl& url) {
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (id == QLatin1String("auto_record")) {
        if (openers().autoRecordPage) openers().autoRecordPage(context);
        return true;
    }
    // The id comes from the link, so only its first 80 characters go into the log.
    qCWarning(lcUi).noquote() << "不支持的 In-App-Event,id=" + id.left(80);
    return false;
}

// Reads the link into a bill without opening anything. Each failed check returns early with a
// message and no bill, but params is filled before the checks and is there in either case.
XCallbackHandler::AddBill XCallbackHandler::billOf(const QUrl& url) {
    AddBill out;
    const QUrlQuery q(url);
    // With a repeated key the last value stays in params, while item() and lenientInt() read the
    // first.
    for (const auto& [key, value] : q.queryItems(QUrl::FullyDecoded))
        out.params[key.toStdString()] = value.toStdString();
    // The query value is already decoded once by item(), and this decodes it again, for senders
    // that escape twice: "%2520" becomes "%20" and then a space. The result replaces the raw text
    // in params.
    const std::optional<QString> remark = decodeTextFromUrlParameter(getRemark(item(q, QStringLiteral("remark"))));
    out.params["remark"] = textOrNull(remark);
    out.params["sourceText"] = textOrNull(decodeTextFromUrlParameter(item(q, QStringLiteral("sourceText"))));

    const std::optional<QString> amountText = item(q, QStringLiteral("amount"));
    // A missing amount is refused, unlike an empty one.
    if (!amountText) {
        out.result = {false, QStringLiteral("No amount")};
        return out;
    }
    // An empty amount is 0; any other text must read as an amount.
    double amount = 0;
    if (!amountText->isEmpty()) {
        const std::optional<double> read = ZVMoneyFormatter::tryParse(*amountText);
        if (!read) {
            out.result = {false, QStringLiteral("Wrong bill amount:") + amountText->left(40)};
            return out;
        }
        // Gives a message if the amount is refused; otherwise the bill uses the value in the
        // second argument.
        if (std::optional<QString> refused = ShortcutsHandler::refuseAmount(*read, amount)) {
            out.result = {false, *refused};
            return out;
        }
    }
    bool ok = false;
    // A missing or unreadable time becomes 0, falls below kMinTime and so turns into the current
    // time. Only a time at or above that limit can come from the link, and it still has to pass
    // sane().
    qint64 time = item(q, QStringLiteral("time")).value_or(QString()).toLongLong(&ok);
    if (!ok) time = 0;
    if (time < ShortcutsHandler::kMinTime) time = Clock::nowSeconds();
    if (!bill_time::sane(time)) {
        out.result = {false, QStringLiteral("Wrong bill time:%1").arg(time)};
        return out;
    }
    const qint64 level1 = lenientInt(q, QStringLiteral("cateLevel1Id"), -1);
    const qint64 level2 = lenientInt(q, QStringLiteral("cateLevel2Id"), -1);
    const qint64 type = lenientInt(q, QStringLiteral("type"), 0);
    // The accepted types are 0, 1, 2, 3 and 5; a missing or unreadable type is read as 0. The
    // check comes before the cast to int below.
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 5) {
        out.result = {false, QStringLiteral("Wrong bill type:%1").arg(type)};
        return out;
    }

    const QString uid = AccountManager::instance().getLoginUserId();
    Bill bill = Bill::newInstance(uid, int(type), remark, time, amount);
    const Book& book = BookManager::instance().currentBook();
    bill.bookId = book.bookid;
    bill.setBookName(book.name);
    bill.status = Bill::Changed;
    bill.platform = Bill::FromAutoRecord;
    // Types 2 and 3 carry two accounts and no category; the others carry one account and may have
    // a category.
    if (type == 2 || type == 3) {
        const qint64 from = lenientInt(q, QStringLiteral("fromAssetId"), -1);
        const qint64 to = lenientInt(q, QStringLiteral("toAssetId"), -1);
        // Two missing ids are both -1 and must not count as the same account, hence the test for a
        // positive id.
        if (from > 0 && from == to) {
            out.result = {false,
                          QStringLiteral("Transfer asset can not be same, fromId=%1, toId=%2").arg(from).arg(to)};
            return out;
        }
        // Only the user's own accounts; the entry asks for a missing one.
        if (from > 0 && !ShortcutsHandler::checkAsset(from)) {
            out.result = {false, QStringLiteral("Wrong from asset:%1").arg(from)};
            return out;
        }
        if (to > 0 && !ShortcutsHandler::checkAsset(to)) {
            out.result = {false, QStringLiteral("Wrong to asset:%1").arg(to)};
            return out;
        }
        // A missing side is passed on as -1.
        bill.fromid = from;
        bill.targetid = to;
    } else {
        const qint64 asset = lenientInt(q, QStringLiteral("assetId"), -1);
        if (asset > 0 && !ShortcutsHandler::checkAsset(asset)) {
            out.result = {false, QStringLiteral("Wrong asset:%1").arg(asset)};
            return out;
        }
        if (asset > 0) bill.assetid = asset;
        // The second level wins over the first: 1001 with 2003 gives 2003, and 1001 alone gives
        // 1001. Ids below 1 count as missing.
        const qint64 cateId = level2 >= 1 ? level2 : level1 >= 1 ? level1 : -1;
        bill.cateid = -1;
        if (cateId >= 1) {
            // The lookup is limited to the logged-in user, so an id that is not found for that
            // user refuses the whole link.
            const std::optional<Category> category = CategoryDao().findOfUser(cateId, uid);
            if (!category) {
                out.result = {false, QStringLiteral("Wrong category Id.")};
                return out;
            }
            // A category of another of the user's books: the entry opens without one.
            if (category->bookId.value_or(-1) == book.bookid) bill.cateid = cateId;
        }
    }
    // Set only after all checks have passed, so gotoAddPage() can take the presence of a bill as
    // success.
    out.bill = std::move(bill);
    out.result = {true, QStringLiteral("Success")};
    return out;
}

// Success means the entry was asked to open, not that the bill was saved.
AutoResult XCallbackHandler::gotoAddPage(QObject* context, const QUrl& url) {
    AddBill a = billOf(url);
    if (!a.bill) {
        qCWarning(lcUi).noquote() << "x-callback refused:" << a.result.message.value_or(QString());
        return a.result;
    }
    if (!openers().addBill) return {false, QStringLiteral("The bill entry is not available")};
    // The callback owns a copy of the parameters, because the user may save long after this
    // function has returned and its local data is gone.
    openers().addBill(context, *a.bill,
                      [params = a.params](const Bill& saved) { ShortcutsHandler::addLog(saved, params); });
    return a.result;
}

void XCallbackHandler::install() {
    // The handler never waits, so process() has finished with both arguments before the task
    // returns. Its result is not used here.
    RootHooks::setXCallback([](QObject* context, const Json& map) -> QCoro::Task<void> {
        process(context, map);
        co_return;
    });
}
