/*
 * Turns a JSON payload into a saved bill and sends the user, book, lists and options back to the
 * host as shortcut data. A payload passes through type-checked readers, then the checks on user,
 * amount, time, book, category and accounts; only after these is the image queued and the bill
 * committed, followed by a notification and a log row. Refusals travel as AutoRefused or as a
 * direct answer with a message. The outgoing side builds a ShortcutsAutoConfigs from the session,
 * fills the wanted lists and sends it through one channel call.
 */
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"

#include "bean/auto_bill_log.h"
#include "bean/bill_extra.h"
#include "bean/bill_time.h"
#include "bean/json_amounts.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/native/native_method_channel.h"
#include "core/sync/data_syncer_v2.h"
#include "core/upload/file_item.h"
#include "core/upload/file_upload_processor.h"
#include "database/asset_dao.h"
#include "database/auto_bill_log_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/decimal.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QImageReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace shortcuts_handler_logic_impl {

using Json = nlohmann::ordered_json;

// A refusal of the payload: its message is the answer.
struct AutoRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The message goes through UTF-8 both ways, since handleShortcuts reads it back with
// fromStdString, so non-Latin text survives.
AutoRefused autoRefused(const QString& message) { return AutoRefused(message.toStdString()); }

const char* payloadTypeName(const Json& v) {
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number_float()) return "a fractional number";
    if (v.is_number()) return "an integer beyond 64 bits";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

// A text under "amount" gives: Type error: "amount" must be a number, not a text. The single arg
// call fills the three places in one pass, so a percent sign in one value is not taken as another
// placeholder.
[[noreturn]] void payloadTypeError(const char* key, const char* wanted, const Json& v) {
    throw autoRefused(
        QStringLiteral("Type error: \"%1\" must be %2, not %3")
            .arg(QString::fromLatin1(key), QString::fromLatin1(wanted), QString::fromLatin1(payloadTypeName(v))));
}

// The value under an integer key; a fraction, a text or an integer beyond 64 bits is a type error.
qint64 payloadInt(const Json& payload, const char* key, qint64 def) {
    const auto it = payload.find(key);
    // An explicit null counts as a missing key here and in the number and text readers below.
    if (it == payload.end() || it->is_null()) return def;
    if (it->is_number_integer()) {
        // 9223372036854775808 fits an unsigned 64-bit integer but not qint64; without this check
        // the conversion below would turn it negative.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            payloadTypeError(key, "an integer", Json(0.5));
        return it->get<qint64>();
    }
    payloadTypeError(key, "an integer", *it);
}

// Takes integers as well as fractions, so 12 and 12.0 read alike; a number written as a text is a
// type error.
double payloadNumber(const Json& payload, const char* key, double def) {
    const auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return def;
    if (!it->is_number()) payloadTypeError(key, "a number", *it);
    return it->get<double>();
}

// An empty text comes back as present, not as none, so callers that treat the two alike test for
// it themselves.
std::optional<QString> payloadText(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    if (it == payload.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) payloadTypeError(key, "a text", *it);
    return QString::fromStdString(it->get<std::string>());
}

// Unlike payloadInt, this raises no type error of its own: a missing key gives -1 and other values
// go to parseAsInt with -1 as the fallback. Later steps take an id below 1 as no category.
qint64 payloadLenientId(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    return it == payload.end() ? -1 : BillExtra::parseAsInt(*it, -1);
}

// A number's plain decimal form, always with a fraction: -5 gives "-5.0", 9.1e13
// "91000000000000.0"; an exponent only from 1e21 on.
QString autoPlainNumber(double v) {
    char buf[400];
    // Whole numbers are forced into fixed notation because the shortest form of 9.1e13 would be
    // "9.1e+13". The size limit keeps the fixed text to 21 digits, far below the buffer's size.
    const bool whole = std::isfinite(v) && std::fabs(v) < 1e21 && v == std::trunc(v);
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

// The amount through the checked money reader: non-finite, beyond the amounts kept to the cent or
// below 0 is refused with its plain form.
double autoCheckedAmount(double raw) {
    // Starts as the raw value so that a BeanError, thrown before the assignment below, still
    // leaves a number to print. A negative amount that passes the reader is printed in its rounded
    // form instead.
    double amount = raw;
    try {
        amount = Decimal::forceDigital(json_utils::checkedAmount(raw, "amount"));
        // Zero is accepted; anything else that fails the comparison falls through to the refusal
        // below.
        if (amount >= 0) return amount;
    } catch (const BeanError&) {}
    throw autoRefused(QStringLiteral("Wrong bill amount:") + autoPlainNumber(amount));
}

// The category of a payload id when it is the signed-in user's (own, or of a shared book).
std::optional<Category> autoUserCategory(qint64 id, const QString& uid) {
    // Absent ids arrive as -1, so they are answered without a database read.
    if (id < 1) return std::nullopt;
    return CategoryDao().findOfUser(id, uid);
}

// The screenshot when the path names a readable image file; none (logged) otherwise.
std::optional<QString> autoImageFile(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return std::nullopt;
    const QFileInfo info(*path);
    // canRead looks for a format Qt can decode without decoding the whole picture. A file that
    // fails costs the bill its image, not its recording.
    if (!info.isFile() || !info.isReadable() || !QImageReader(*path).canRead()) {
        qCWarning(lcUi) << "automatic recording: the image is not a readable image file; the bill has none";
        return std::nullopt;
    }
    return path;
}

// The screenshot queued for its bill: taken back from the queue unless the bill was written.
class QueuedAutoImage {
public:
    // The key is set only when the queue took the item and the item has a key; in the other cases
    // the object is inert and the bill is written without an image.
    explicit QueuedAutoImage(const std::optional<QString>& file) {
        if (!file) return;
        FileItemPtr item = FileItem::fromPickedFile(*file);
        if (imageUploadProcessor().addUploadFile(item) && !item->fileKey.isEmpty())
            _key = item->fileKey;
        else
            qCWarning(lcUi) << "automatic recording: the image could not be queued; the bill has none";
    }
    // Runs on every way out of the scope, including an exception from the ledger write, and
    // withdraws the item unless keep() was called.
    ~QueuedAutoImage() {
        if (_key && !_kept) imageUploadProcessor().withdraw(*_key);
    }
    // A copy would hold the same key, and its destructor could withdraw an image that the other
    // object has kept.
    QueuedAutoImage(const QueuedAutoImage&) = delete;
    QueuedAutoImage& operator=(const QueuedAutoImage&) = delete;

    const std::optional<QString>& key() const { return _key; }
    // The bill is written: the upload may start.
    void keep() {
        if (!_key) return;
        // Set before the upload is scheduled, so from here on the destructor leaves the queued
        // file alone.
        _kept = true;
        detach(imageUploadProcessor().scheduleTask(), QStringLiteral("upload of an automatic bill's image"));
    }

private:
    std::optional<QString> _key;
    bool _kept = false;
};

// Called once the bill is committed. The category is looked up again just for its name; with none
// found the description is a blank followed by the amount.
void autoAfterSuccess(const Bill& bill, qint64 level1Id, qint64 level2Id, const Json& payload) {
    const std::optional<Category> category = ShortcutsHandler::checkCategory(level1Id, level2Id);
    const QString name = category && category->name ? *category->name : QString();
    const QString description =
        name + u' ' +
        date_utils::formatMoney(bill.money, {.currencySign = CurrencyHelper::getBillCurrencySign(std::nullopt)});
    // Detached, so the answer to the payload does not wait for the notification to be delivered.
    detach(NativeMethodChannel::instance().invokeMethod(
               QStringLiteral("sendSystemNotification"),
               Json{{"title", S::of().zevlo_auto_notification_success_title().toStdString()},
                    {"description", description.toStdString()},
                    {"withSound", true},
                    {"duration", 5}}),
           QStringLiteral("automatic recording notification"));
    ShortcutsHandler::addLog(bill, payload);
}

// Missing user, book, name and id become null, while level, parent and sort fall back to 1, -1 and
// 0. The caller supplies subCount because it takes the whole list to work it out.
Json shortcutCategoryJson(const Category& c, int subCount) {
    return Json{{"userId", c.userid ? Json(c.userid->toStdString()) : Json(nullptr)},
                {"bookId", c.bookId ? Json(*c.bookId) : Json(nullptr)},
                {"name", c.name ? Json(c.name->toStdString()) : Json(nullptr)},
                {"id", c.id ? Json(*c.id) : Json(nullptr)},
                {"level", c.level.value_or(1)},
                {"type", c.type},
                {"parentId", c.parentId.value_or(-1)},
                {"sort", c.sort.value_or(0)},
                {"subCount", subCount}};
}

// The data is held by reference across the await, so callers await this call in the same
// expression, which keeps a temporary argument alive. True means that the channel call returned;
// its reply is not examined.
QCoro::Task<bool> sendShortcutData(const ShortcutsAutoConfigs& data) {
    co_await NativeMethodChannel::instance().invokeMethod(QStringLiteral("updateShortcutData"), data.toJson().dump());
    co_return true;
}

// Adapts the coroutines of ShortcutsHandler to the plain void calls of the port. Each task is
// detached under a label of its own, so the caller neither waits nor sees the result.
class ShortcutsService : public ports::Shortcuts {
public:
    void updateAllConfig() override { detach(ShortcutsHandler::updateAllConfig(), QStringLiteral("shortcut data")); }
    void onBookSwitched() override { detach(ShortcutsHandler::onBookSwitched(), QStringLiteral("shortcut book")); }
    void onBookChanged() override { detach(ShortcutsHandler::onBookChanged(), QStringLiteral("shortcut categories")); }
    void onAssetChanged() override { detach(ShortcutsHandler::onAssetChanged(), QStringLiteral("shortcut accounts")); }
};

} // namespace shortcuts_handler_logic_impl

using namespace shortcuts_handler_logic_impl;

// ---- options and data

CustomConfig::Json CustomConfig::toJson() const {
    Json j{{"userId", userId.toStdString()}};
    const std::pair<const char*, int> options[] = {{"billFlagCount", billFlagCount},
                                                   {"billFlagBudget", billFlagBudget},
                                                   {"gotoAddPage", gotoAddPage},
                                                   {"enableNotify", enableNotify},
                                                   {"enableBillImage", enableBillImage}};
    // With the default values this writes enableNotify and enableBillImage beside userId and
    // leaves the other three out.
    for (const auto& [key, value] : options)
        if (value == 1) j[key] = 1;
    return j;
}

// Takes the user and the book at the moment of the call. The lists stay unset for the caller to
// fill, and with no config given "customConfig" is sent as null.
ShortcutsAutoConfigs ShortcutsAutoConfigs::init(std::optional<CustomConfig> config) {
    ShortcutsAutoConfigs c;
    c.userId = AccountManager::instance().getLoginUserId();
    c.bookId = BookManager::instance().getCurrentBookId();
    c.customConfig = std::move(config);
    return c;
}

ShortcutsAutoConfigs::Json ShortcutsAutoConfigs::toJson() const {
    Json j{{"userId", userId.toStdString()}, {"bookId", bookId}};
    if (category) {
        Json list = Json::array();
        for (const Category& c : *category) {
            // Sub-categories are counted by scanning the same flat list: if two level 2 entries
            // have parent 7, category 7 gets 2 and each of them gets 0. The id must be present
            // because two empty optionals compare equal, which would count entries without a
            // parent.
            int subs = 0;
            if (c.level.value_or(1) == 1 && c.id)
                for (const Category& s : *category)
                    if (s.level.value_or(1) == 2 && s.parentId == c.id) ++subs;
            list.push_back(shortcutCategoryJson(c, subs));
        }
        j["category"] = std::move(list);
    } else {
        // Null says that the list was not loaded for this message, while an empty array says that
        // it was loaded and has no entries. The accounts and tags below keep the same distinction.
        j["category"] = nullptr;
    }
    if (asset) {
        Json list = Json::array();
        for (const Asset& a : *asset)
            list.push_back(Json{{"assetId", a.id},
                                {"userId", a.userid.toStdString()},
                                {"name", a.name.toStdString()},
                                {"type", a.type},
                                {"stype", a.stype},
                                {"sort", a.sort}});
        j["asset"] = std::move(list);
    } else {
        j["asset"] = nullptr;
    }
    if (tags) {
        Json list = Json::array();
        for (const Tag& t : *tags)
            list.push_back(Json{{"userId", t.userid.toStdString()},
                                {"name", t.name.toStdString()},
                                {"id", t.id.toStdString()},
                                {"sort", t.sort}});
        j["tags"] = std::move(list);
    } else {
        j["tags"] = nullptr;
    }
    j["customConfig"] = customConfig ? customConfig->toJson() : Json(nullptr);
    return j;
}

// ---- payloads

QCoro::Task<AutoResult> ShortcutsHandler::receiveZelvoAutoShortcuts(const Json& argument) {
    if (!argument.is_string()) co_return AutoResult{false, QStringLiteral("参数错误")};
    // The payload is handled synchronously, so by the time the coroutine answers, the bill is
    // committed or refused.
    const AutoResult r = handleShortcuts(QString::fromStdString(argument.get<std::string>()));
    if (!r.result) qCWarning(lcUi).noquote() << "=======Auto Shortcuts 自动记账错误：" << r.message.value_or(QString());
    co_return r;
}

// The checks run in a fixed order and the first failure decides the message. Nothing is queued or
// written until all of them have passed, so the early returns have nothing to undo.
AutoResult ShortcutsHandler::handleShortcuts(const QString& text) {
    try {
        if (text.isEmpty()) return {false, QStringLiteral("Empty data")};
        const Json payload = json_input::parse(text.toUtf8(), "automatic-recording payload");
        if (payload.is_discarded()) return {false, QStringLiteral("The payload is not readable JSON")};
        if (!payload.is_object()) return {false, QStringLiteral("The payload is not a JSON object")};
        const qint64 billType = payloadInt(payload, "billType", 0);
        const QString uid = AccountManager::instance().getLoginUserId();
        const std::optional<QString> userId = payloadText(payload, "userId");
        // A missing or empty userId is taken as the signed-in user; only a different, non-empty
        // one is refused.
        if (userId && !userId->isEmpty() && *userId != uid) return {false, QStringLiteral("Wrong userId.")};

        const double amount = autoCheckedAmount(payloadNumber(payload, "amount", 0));
        qint64 time = payloadInt(payload, "time", 0);
        // The replacement comes before the range check, so a missing time, read as 0, becomes the
        // current time and is not judged as a date.
        if (time < kMinTime) time = Clock::nowSeconds();
        if (!bill_time::sane(time)) return {false, QStringLiteral("Wrong bill time:%1").arg(time)};
        std::optional<QString> remark = payloadText(payload, "remark");
        // "  Lunch " is stored as "Lunch", and a remark of blanks alone becomes none.
        if (remark) remark = remark->trimmed();
        if (remark && remark->isEmpty()) remark.reset();
        // The remaining fields are read whatever the bill type, so a text under "toAssetId"
        // refuses even a bill that is not a transfer.
        const qint64 bookId = payloadInt(payload, "bookId", -1);
        const qint64 level1Id = payloadLenientId(payload, "cateLevel1Id");
        const qint64 level2Id = payloadLenientId(payload, "cateLevel2Id");
        const qint64 flagCount = payloadInt(payload, "billFlagCount", 0);
        const qint64 flagBudget = payloadInt(payload, "billFlagBudget", 0);
        const qint64 assetId = payloadInt(payload, "assetId", -1);
        const qint64 fromId = payloadInt(payload, "fromAssetId", -1);
        const qint64 toId = payloadInt(payload, "toAssetId", -1);
        const std::optional<QString> imagePath = payloadText(payload, "imagePath");

        // The built-in book, or one the user owns or is a member of.
        const std::optional<Book> book = BookDao().findByUserAndId(bookId, uid);
        // Only -1, also the value of a missing bookId, may go on without a book row; the bill then
        // gets no book name here.
        if (bookId != -1 && !book) return {false, QStringLiteral("Wrong book:%1").arg(bookId)};

        // Types 2 and 3 need two accounts, types 0, 1 and 5 need a category, and others such as 4
        // are refused. This also proves the value small enough for the cast to int below.
        const bool transfer = billType == 2 || billType == 3;
        const bool spendOrIncome = billType == 0 || billType == 1 || billType == 5;
        if (!transfer && !spendOrIncome) return {false, QStringLiteral("Wrong bill type:%1").arg(billType)};
        Bill bill = Bill::newInstance(uid, int(billType), remark, time, amount);
        bill.bookId = bookId;
        bill.status = Bill::Changed;
        if (book) bill.setBookName(book->name);
        bill.platform = Bill::FromAutoRecord;
        // Only the value 1 sets a flag, and the two combine: billFlagCount 1 with billFlagBudget 1
        // stores both bits, while a 2 sets none.
        bill.setFlag((flagCount == 1 ? BillExtra::NotCount : 0) | (flagBudget == 1 ? BillExtra::NotBudget : 0));

        if (transfer) {
            const QString ids = QStringLiteral("fromId=%1, toId=%2").arg(fromId).arg(toId);
            // Missing ids are -1, so an incomplete transfer is refused here, before the accounts
            // are looked up.
            if (fromId < 1 || toId < 1) return {false, QStringLiteral("Wrong asset, ") + ids};
            if (fromId == toId) return {false, QStringLiteral("Transfer asset can not be same, ") + ids};
        } else if (spendOrIncome) {
            // A given second-level id wins, and if it is not the user's the payload is refused.
            // There is no fallback to the first level here, unlike in checkCategory.
            const qint64 cateId = level2Id >= 1 ? level2Id : level1Id;
            if (!autoUserCategory(cateId, uid)) return {false, QStringLiteral("Wrong category Id.")};
            bill.cateid = cateId;
        }

        if (transfer) {
            std::optional<Asset> source = AssetDao().findByUserAndId(fromId, uid);
            if (!source) return {false, QStringLiteral("Wrong from asset:%1").arg(fromId)};
            std::optional<Asset> target = AssetDao().findByUserAndId(toId, uid);
            if (!target) return {false, QStringLiteral("Wrong to asset:%1").arg(toId)};
            bill.setTransfer(*source, *target);
        } else if (assetId > 0) {
            std::optional<Asset> account = AssetDao().findByUserAndId(assetId, uid);
            if (!account) return {false, QStringLiteral("Wrong asset:%1").arg(assetId)};
            bill.setAsset(&*account);
        }
        {
            // A write that fails takes the queued image back.
            QueuedAutoImage image(autoImageFile(imagePath));
            if (image.key()) bill.images = QStringList{*image.key()};
            try {
                ledger::Write().put(bill, ledger::Notice::Add).pushWith(startPush()).commit();
            } catch (const ledger::TooLarge&) {
                // Thrown from inside the handler, this leaves the block, so the image is withdrawn
                // on the way to the AutoRefused handler below.
                throw autoRefused(QStringLiteral("Wrong bill amount: a balance would leave its range"));
            }
            // Must follow the commit: an earlier call would leave the image queued for a bill that
            // a failed write never stored.
            image.keep();
        }
        autoAfterSuccess(bill, level1Id, level2Id, payload);
        return {true, std::nullopt};
    } catch (const AutoRefused& e) {
        // AutoRefused is itself a std::exception, so its handler has to come first; otherwise a
        // refusal would be logged as a failure and get the prefix used below.
        return {false, QString::fromStdString(e.what())};
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "automatic recording: not saved:" << e.what();
        return {false, QStringLiteral("The bill could not be saved: ") + QString::fromUtf8(e.what())};
    }
}

std::optional<QString> ShortcutsHandler::refuseAmount(double raw, double& amount) {
    try {
        // The assignment happens only when the check returns, so on a refusal the caller's amount
        // keeps its old value.
        amount = autoCheckedAmount(raw);
        return std::nullopt;
    } catch (const AutoRefused& e) {
        return QString::fromStdString(e.what());
    }
}

// Ids below 1 and ids that are not the user's both fall through to the first level. A failed read
// gives none, so the notification after a recording loses the name and nothing more.
std::optional<Category> ShortcutsHandler::checkCategory(qint64 level1Id, qint64 level2Id) {
    try {
        const QString uid = AccountManager::instance().getLoginUserId();
        if (std::optional<Category> c = autoUserCategory(level2Id, uid)) return c;
        return autoUserCategory(level1Id, uid);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "automatic recording: category not read:" << e.what();
        return std::nullopt;
    }
}

// Database exceptions pass through to the caller here, whereas checkCategory turns them into none.
std::optional<Asset> ShortcutsHandler::checkAsset(qint64 id) {
    return AssetDao().findByUserAndId(id, AccountManager::instance().getLoginUserId());
}

void ShortcutsHandler::addLog(const Bill& bill, const Json& params) {
    AutoBillLog log;
    // Id128 gives 32 hexadecimal digits without braces or dashes.
    log.id = QUuid::createUuid().toString(QUuid::Id128);
    log.userid = bill.userid;
    log.billid = bill.id;
    log.params = params.is_object() ? params : Json::object();
    // This is the moment of logging, which can differ from bill.time when the payload carries an
    // older time.
    log.time = Clock::nowSeconds();
    // The bill is already committed when a recording gets here. An exception let through would
    // reach the handlers in handleShortcuts and report a saved bill as not saved.
    try {
        if (!AutoBillLogDao().insertOrReplace(log)) qCWarning(lcUi) << "automatic recording: log row not written";
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "automatic recording: log row not written:" << e.what();
    }
}

// ---- shortcut data

CustomConfig ShortcutsHandler::loadCustomConfigs() {
    CustomConfig c;
    c.userId = AccountManager::instance().getLoginUserId();
    // The default serves twice, for the settings read and for an empty result. Notifications and
    // bill images are on until the user turns them off; the other three options start off.
    auto read = [](const char* key, int def) {
        return int(KV::getUserInt(QString::fromLatin1(key), {.def = def}).value_or(def));
    };
    c.billFlagCount = read(CustomConfig::kFlagCountKey, 0);
    c.billFlagBudget = read(CustomConfig::kFlagBudgetKey, 0);
    c.enableNotify = read(CustomConfig::kNotifyKey, 1);
    c.enableBillImage = read(CustomConfig::kBillImageKey, 1);
    c.gotoAddPage = read(CustomConfig::kGotoAddKey, 0);
    return c;
}

// Tests only that the key exists for the user; its stored value plays no part.
bool ShortcutsHandler::isReady() { return KV::containsUserKey(QString::fromLatin1(kAddedKey)); }

QCoro::Task<bool> ShortcutsHandler::updateAllConfig(UpdateOptions o) {
    // Without a login, the options still go out, with all three lists null, and the check for an
    // added shortcut below is not applied.
    if (!AccountManager::instance().isLogin())
        co_return co_await sendShortcutData(ShortcutsAutoConfigs::init(loadCustomConfigs()));
    if (!isReady()) {
        qCWarning(lcUi) << "shortcut data: the shortcut was never added; nothing sent";
        co_return false;
    }
    ShortcutsAutoConfigs data = ShortcutsAutoConfigs::init(loadCustomConfigs());
    const QString uid = data.userId;
    try {
        if (o.withCategory) {
            // Joins the categories of all the listed books into one flat list. Sub-categories have
            // to be entries of their own, because toJson counts them from this list and does not
            // look into subList.
            QList<Category> all;
            for (const Book& b : BookListPresenterImpl::loadFromDB(1))
                all << CategoryDao().getListByType(uid, b.bookid, std::nullopt, {.expandSubCategory = true});
            data.category = all;
        }
        // With the account feature closed an empty list is sent, not null, so the message states
        // that there are no accounts.
        if (o.withAsset)
            data.asset = UserApiConfigs::isAssetOpen() ? AssetDao().listAllAssets(uid, 0, {.withDebtLoan = false})
                                                       : QList<Asset>{};
        if (o.withTag) data.tags = TagDao().listByGroupId(std::nullopt);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "shortcut data: not read:" << e.what();
        // A failed read sends nothing at all, so a partly filled set of lists does not go out.
        co_return false;
    }
    co_return co_await sendShortcutData(data);
}

// Sends just the user and the new book: the lists and the options are null. It skips the isReady
// check that updateAllConfig makes for a signed-in user.
QCoro::Task<bool> ShortcutsHandler::onBookSwitched() {
    if (!AccountManager::instance().isLogin()) co_return false;
    co_return co_await sendShortcutData(ShortcutsAutoConfigs::init());
}

// Only the categories are reloaded; accounts and tags go out as null, while the options are
// included each time.
QCoro::Task<bool> ShortcutsHandler::onBookChanged() {
    const UpdateOptions options{.withAsset = false, .withCategory = true, .withTag = false};
    co_return co_await updateAllConfig(options);
}

QCoro::Task<bool> ShortcutsHandler::onAssetChanged() {
    const UpdateOptions options{.withAsset = true, .withCategory = false, .withTag = false};
    co_return co_await updateAllConfig(options);
}

// QCoro tasks run at once up to their first suspension, so the config is copied into the data
// during the call. That is what lets install() pass a temporary to a detached task.
QCoro::Task<void> ShortcutsHandler::sendCustomConfigs(const CustomConfig& config) {
    co_await sendShortcutData(ShortcutsAutoConfigs::init(config));
}

// Keeps sub-categories nested under "subList", unlike the flat list in the shortcut data, and
// covers only the current book.
QString ShortcutsHandler::debugInfoText() {
    const QString uid = AccountManager::instance().getLoginUserId();
    Json categories = Json::array();
    Json assets = Json::array();
    try {
        const qint64 bookId = BookManager::instance().getCurrentBookId();
        auto node = [](const Category& c) {
            return Json{{"name", c.name ? Json(c.name->toStdString()) : Json(nullptr)},
                        {"id", c.id ? Json(*c.id) : Json(nullptr)},
                        {"type", c.type},
                        {"level", c.level.value_or(1)}};
        };
        for (const Category& c : CategoryDao().getListByType(uid, bookId, std::nullopt)) {
            Json j = node(c);
            if (c.subList && !c.subList->isEmpty()) {
                Json subs = Json::array();
                for (const Category& s : *c.subList)
                    subs.push_back(node(s));
                j["subList"] = std::move(subs);
            }
            categories.push_back(std::move(j));
        }
        for (const Asset& a : AssetDao().listAllAssets(uid, 0, {.withDebtLoan = false}))
            assets.push_back(Json{{"name", a.name.toStdString()}, {"id", a.id}});
    } catch (const std::exception& e) {
        // What was gathered before the failure is still returned, so the categories can be there
        // while the accounts are empty.
        qCWarning(lcUi) << "shortcut debug data: not read:" << e.what();
    }
    return QString::fromStdString(Json{{"category", categories}, {"asset", assets}}.dump());
}

void ShortcutsHandler::getDebugInfo() { functions::copyToClipboard(debugInfoText()); }

// Returns a reference to the one stored function, so assigning to it changes what later recordings
// start; it is read anew for each write.
std::function<void()>& ShortcutsHandler::startPush() {
    static std::function<void()> push = [] {
        detach(dataSyncerV2().startPush(), QStringLiteral("push after automatic recording"));
    };
    return push;
}

// Built on the first call and alive until the program ends, so callers may keep the reference.
ports::Shortcuts& ShortcutsHandler::service() {
    static ShortcutsService s;
    return s;
}

void ShortcutsHandler::install() {
    RootHooks::setAutoRecord([](const QString& payload) -> QCoro::Task<AutoResult> {
        // The text is wrapped as a JSON string, which is what the receiver's type check expects.
        // The lambda captures nothing, so its coroutine does not depend on the lambda object
        // staying alive.
        co_return co_await receiveZelvoAutoShortcuts(Json(payload.toStdString()));
    });
    // The desktop host keeps nothing between runs: it learns the stored options once the loop runs.
    QTimer::singleShot(0, [] { detach(sendCustomConfigs(loadCustomConfigs()), QStringLiteral("shortcut options")); });
}
