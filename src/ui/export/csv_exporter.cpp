/*
 * Turns bills into a UTF-8 CSV file, either wholly in memory or through temporary files. buildFile
 * joins the fields that parseData makes, while CsvSpool collects rows from appendRow and merges
 * them in writeTo. Both startExport overloads pass their work to runOnWorker, which runs it on the
 * thread pool and brings progress and errors back to the awaiting side. parseData and appendRow
 * spell out the same columns, in the order of getCsvTitle, so a change to one of the three
 * concerns the others.
 */
#include "ui/export/csv_exporter.h"

#include "bean/bill_extra.h"
#include "bean/category.h"
#include "bean/currency_extra.h"
#include "bean/tag.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/local_time.h"

#include <QtCore/QDateTime>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <qcoro/qcorofuture.h>
#include <stdexcept>
#include <string>
#include <tuple>

namespace csv_exporter_impl {

constexpr int kColumns = 18;
// A promise reports progress in whole numbers, so a share from 0 to 1 travels as 0 to 1000 and is
// divided again on arrival.
constexpr int kShareSteps = 1000;

QString categoryName(const std::shared_ptr<const Category>& c) {
    return c && c->name && !c->name->isEmpty() ? *c->name : QString();
}

// The same set of characters as in guardFormula. The two must agree, or a field would come out
// differently with and without quoting.
bool startsFormula(QStringView text) {
    if (text.isEmpty()) return false;
    const char16_t c = text.front().unicode();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// One field as quoteField writes it (after guardFormula when guarded), in UTF-8.
void appendField(QByteArray& out, const QString& text, bool guard = false) {
    // One pass picks the way out: a character that needs quoting sends the text through
    // quoteField, and the rest is copied without building another string.
    bool ascii = true;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80) {
            ascii = false;
        } else if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            out += CsvExporter::quoteField(guard ? CsvExporter::guardFormula(text) : text).toUtf8();
            return;
        }
    }
    // The apostrophe needs no quoting, so it can go out ahead of the text: "-5" becomes '-5. A
    // text that starts with a carriage return has already left through the quoting branch.
    if (guard && startsFormula(text)) out += '\'';
    if (!ascii) {
        out += text.toUtf8();
        return;
    }
    const qsizetype at = out.size();
    // Every character is below 0x80 here, so one byte each is valid UTF-8 and the final size is
    // known beforehand.
    out.resize(at + text.size());
    std::transform(text.cbegin(), text.cend(), out.data() + at, [](QChar ch) { return char(ch.unicode()); });
}

void appendAscii(QByteArray& out, const char* text, qsizetype length) { out.append(text, length); }

// "zv" and the id.
void appendBillId(QByteArray& out, qint64 id) {
    // The longest qint64 takes 20 characters with its sign, 22 with the prefix. No terminator is
    // written, since the length is passed along.
    char buf[24] = {'z', 'v'};
    const auto r = std::to_chars(buf + 2, buf + sizeof buf, id);
    appendAscii(out, buf, r.ptr - buf);
}

// The text of formatNumber in buf (at least 32 bytes); its length.
qsizetype numberText(double value, char* buf) {
    auto copy = [buf](const char* text) {
        const size_t n = std::strlen(text);
        std::memcpy(buf, text, n);
        return qsizetype(n);
    };
    // NaN and the infinities have no digits to take apart, so they must be dealt with before the
    // conversion.
    if (std::isnan(value)) return copy("NaN");
    if (std::isinf(value)) return copy(value > 0 ? "Infinity" : "-Infinity");
    // Zero is handled here as well, because its magnitude lies below 1e-6 and would otherwise end
    // up in exponent form. signbit is needed as -0.0 == 0.
    if (value == 0) return copy(std::signbit(value) ? "-0.0" : "0.0");
    // The shortest digits that read back as the value, with their decimal exponent.
    char sci[40];
    // 1234.5 comes out as 1.2345e+03, which the next steps split into the digits 12345, n = 5 and
    // exp = 3.
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* e = std::find(p, static_cast<const char*>(r.ptr), 'e');
    char digits[24];
    int n = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') digits[n++] = *q;
    const char* expAt = e + 1;
    // from_chars takes a minus sign but not a plus, so the plus is stepped over.
    if (*expAt == '+') ++expAt;
    int exp = 0;
    std::from_chars(expAt, r.ptr, exp);
    char* o = buf;
    if (negative) *o++ = '-';
    const double mag = std::fabs(value);
    // From 1e-6 up to but not including 1e21 the number is written out in full; smaller and larger
    // ones get an exponent.
    if (mag >= 1e-6 && mag < 1e21) {
        if (exp < 0) {
            *o++ = '0';
            *o++ = '.';
            // 0.05 has the digit 5 and exp = -2, so one zero goes between the point and the digit.
            o = std::fill_n(o, -exp - 1, '0');
            o = std::copy_n(digits, n, o);
        } else if (exp >= n - 1) {
            // A whole number: 1200 has the digits 12 and exp = 3, so two zeros follow and then
            // ".0".
            o = std::copy_n(digits, n, o);
            o = std::fill_n(o, exp - (n - 1), '0');
            *o++ = '.';
            *o++ = '0';
        } else {
            // The point falls among the digits: 1234.5 puts exp + 1 = 4 of them before it and one
            // after.
            o = std::copy_n(digits, exp + 1, o);
            *o++ = '.';
            o = std::copy_n(digits + exp + 1, n - exp - 1, o);
        }
    } else {
        *o++ = digits[0];
        // A single digit gets no point: 1e21 is written as 1e+21, while 0.00000015 becomes 1.5e-7.
        if (n > 1) {
            *o++ = '.';
            o = std::copy_n(digits + 1, n - 1, o);
        }
        *o++ = 'e';
        *o++ = exp < 0 ? '-' : '+';
        o = std::to_chars(o, buf + 40, exp < 0 ? -exp : exp).ptr;
    }
    return o - buf;
}

void appendNumber(QByteArray& out, double value) {
    char buf[48];
    appendAscii(out, buf, numberText(value, buf));
}

constexpr qint64 kDay = 86'400;

// Division in C++ cuts towards zero, which would put a negative time on the wrong day. One hour
// after the epoch in a zone five hours behind UTC is -14400 local seconds: this gives day -1,
// leaving 72000 seconds, or 20:00.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// "yyyy-MM-dd HH:mm:ss" of the local time in buf (19 bytes), the zone's offset taken from
// local_time; false before 1970 and for years of more than four digits, left to QDateTime.
bool localStamp(qint64 seconds, char* buf) {
    if (seconds < 0) return false;
    const qint64 local = seconds + local_time::offsetOf(seconds);
    const qint64 days = floorDiv(local, kDay);
    const qint64 inDay = local - days * kDay;
    // The civil date of a day count from 1970-01-01 (proleptic Gregorian).
    const qint64 z = days + 719'468;
    // The shift above makes day zero 1 March of year 0, so a leap day ends its year. An era is 400
    // years, or 146097 days, after which the calendar repeats. For 1970-01-01, z = 719468 gives
    // era 4 and doe 135080.
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const qint64 doe = z - era * 146'097;
    // Takes the leap days out before dividing by 365: in the example (135080 - 92 + 3 - 0) / 365 =
    // 369, and doy becomes 306.
    const qint64 yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 306 gives mp = 10, which is January, and day 1. January and
    // February belong to the next calendar year, hence the extra 1 below: 369 + 1600 + 1 = 1970.
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1000 || year > 9999) return false;
    // Writes exactly two digits, so v must lie between 0 and 99; the year goes out as two halves,
    // 2024 as 20 and 24.
    auto two = [](char* at, qint64 v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    two(buf, year / 100);
    two(buf + 2, year % 100);
    buf[4] = '-';
    two(buf + 5, month);
    buf[7] = '-';
    two(buf + 8, day);
    buf[10] = ' ';
    two(buf + 11, inDay / 3600);
    buf[13] = ':';
    two(buf + 14, inDay / 60 % 60);
    buf[16] = ':';
    two(buf + 17, inDay % 60);
    return true;
}

} // namespace csv_exporter_impl

// QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
// failure before that leaves an existing file as it was. Failures are thrown, and runOnWorker
// carries them over.
void BaseExporter::save2File(const QByteArray& utf8) const {
    QSaveFile out(_file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open " + _file.toStdString() + ": " + out.errorString().toStdString());
    if (out.write(utf8) != utf8.size()) {
        out.cancelWriting();
        throw std::runtime_error("cannot write " + _file.toStdString() + ": " + out.errorString().toStdString());
    }
    if (!out.commit())
        throw std::runtime_error("cannot save " + _file.toStdString() + ": " + out.errorString().toStdString());
}

// Gathers currency, user and language once as plain values, so the rows of one export agree on
// them even if the account's state changes meanwhile.
CsvContext CsvContext::current() {
    CsvContext c;
    c.baseCurrency = UserApiConfigs::getBaseCurrency();
    if (c.baseCurrency.isEmpty()) c.baseCurrency = QStringLiteral("CNY");
    const AccountManager& am = AccountManager::instance();
    c.loginUserId = am.getLoginUserId();
    if (const User* u = am.user()) c.loginUserName = u->name;
    if (auto* locale = ports::find<ports::ChosenLocale>()) c.chinese = locale->languageCode() == QLatin1String("zh");
    return c;
}

QCoro::Task<bool> CsvExporter::runOnWorker(std::function<void(const std::function<void(double)>& share)> work) {
    using namespace csv_exporter_impl;
    // Shared, because a QPromise can only be moved, and the worker's lambda keeps it until finish.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    QFutureWatcher<QString> watcher;
    if (_progress) {
        const std::function<void(double)> fn = _progress;
        // With the watcher as context the callback runs on the watcher's thread and not on the
        // worker. It is connected before setFuture, so early progress is not missed.
        QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &watcher,
                         [fn](int v) { fn(double(v) / kShareSteps); });
    }
    watcher.setFuture(future);
    promise->setProgressRange(0, kShareSteps);
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        QString error;
        try {
            work([&promise](double share) { promise->setProgressValue(int(share * kShareSteps)); });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // An empty text means success to the awaiting side, so an exception without a message
            // needs some text to count as a failure.
            if (error.isEmpty()) error = QStringLiteral("export failed");
        }
        work = nullptr; // its bills or spool are freed here, not on the window's thread
        // The result goes in before finish, since finishing is what lets the awaiting side read
        // it. The error crosses threads as text and is thrown again after co_await.
        promise->addResult(error);
        promise->finish();
    });
    const QString error = co_await future;
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    co_return true;
}

// The work captures this, so the exporter has to live until the awaited task is done.
QCoro::Task<bool> CsvExporter::startExport(QList<Bill> bills) {
    // Rows and the write run on a worker.
    std::function<void(const std::function<void(double)>&)> work =
        [this, bills = std::move(bills)](const std::function<void(double)>& share) mutable {
            const QByteArray bytes = buildFile(bills, share);
            // The list is given up before the write, as only the bytes are needed from here on.
            bills = QList<Bill>();
            save2File(bytes);
        };
    co_return co_await runOnWorker(std::move(work));
}

// Runs on the caller's thread and calls _progress directly, without the detour through a promise.
QByteArray CsvExporter::buildFile(const QList<Bill>& bills) const { return buildFile(bills, _progress); }

QByteArray CsvExporter::rowOf(const Bill& bill) const {
    QByteArray row;
    appendRow(bill, row);
    return row;
}

// A missing value is skipped but its comma is not, which keeps the later columns in place. The row
// ends without a comma or a line break; writeTo adds the break.
void CsvExporter::appendRow(const Bill& bill, QByteArray& out) const {
    // The columns of parseData, each written as it is made.
    using namespace csv_exporter_impl;
    const S& s = S::of();
    appendBillId(out, bill.id);
    out += ',';
    char stamp[19];
    // stamp is exactly 19 bytes and has no terminator, so its size is passed. Times that
    // localStamp declines take the slower way through formatTime.
    if (localStamp(bill.time, stamp))
        appendAscii(out, stamp, sizeof stamp);
    else
        appendField(out, formatTime(bill.time));
    out += ',';
    // With a parent, the parent fills the first category column and the bill's own category the
    // second. Without one, its own category moves to the first and the second stays empty.
    if (bill.parentCategory()) {
        appendField(out, categoryName(bill.parentCategory()), true);
        out += ',';
        const QString sub = categoryName(bill.category);
        appendField(out, sub.isEmpty() ? s.bill_type_other() : sub, true);
    } else {
        const QString cate = categoryName(bill.category);
        appendField(out, cate.isEmpty() ? s.bill_type_other() : cate, true);
        out += ',';
    }
    out += ',';
    appendField(out, typeName(bill.type));
    out += ',';
    appendNumber(out, bill.money);
    out += ',';
    const CurrencyExtra* c = bill.getCurrencyExtra();
    appendField(out, c && c->srcSymbol && !c->srcSymbol->isEmpty() ? *c->srcSymbol : _ctx.baseCurrency, true);
    out += ',';
    if (bill.fromact) appendField(out, *bill.fromact, true);
    out += ',';
    if (bill.targetact) appendField(out, *bill.targetact, true);
    out += ',';
    if (bill.remark) appendField(out, *bill.remark, true);
    out += ',';
    // Counts only for bills of type Baoxiao, and either sign is enough: baoxiaoed being 1 or a
    // list in bxs that is not empty.
    const bool reimbursed = bill.type == Bill::Baoxiao && bill.extra &&
                            (bill.extra->baoxiaoed == 1 || (bill.extra->bxs && !bill.extra->bxs->isEmpty()));
    if (reimbursed) out += "\xE6\x98\xAF"; // 是
    out += ',';
    // One signed value feeds two columns: 2.5 goes into the first as 2.5, -3 into the second as
    // 3.0, and zero leaves both empty.
    const double fee = bill.extra ? bill.extra->transfee : 0.0;
    if (fee > 0) appendNumber(out, fee);
    out += ',';
    if (fee < 0) appendNumber(out, -fee);
    out += ',';
    appendField(out, parseUserName(bill), true);
    out += ',';
    if (bill.extra) appendField(out, parseBillFlag(bill.extra, _ctx.chinese));
    out += ',';
    if (bill.tagList()) appendField(out, parseTags(bill.tagList()), true);
    out += ',';
    // Several addresses are joined by commas, which makes appendField put the field in quotes.
    if (bill.images && !bill.images->isEmpty()) appendField(out, parseRealImageUrls(bill.images));
    out += ',';
    if (bill.extra) {
        // bxsid wins when both ids are set; an id of zero or less counts as none.
        if (bill.extra->bxsid > 0)
            appendBillId(out, bill.extra->bxsid);
        else if (bill.extra->refundsid > 0)
            appendBillId(out, bill.extra->refundsid);
    }
}

// The path is copied into the work, and the spool is shared with it. The rows were made when the
// bills were added, so this exporter's own context plays no part in them.
QCoro::Task<bool> CsvExporter::startExport(std::shared_ptr<CsvSpool> spool) {
    std::function<void(const std::function<void(double)>&)> work =
        [path = file(), spool = std::move(spool)](const std::function<void(double)>& share) {
            spool->writeTo(path, share);
        };
    co_return co_await runOnWorker(std::move(work));
}

namespace csv_exporter_impl {

// Rows are handed to the temporary file and to the chosen file in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;

} // namespace csv_exporter_impl

// The inner exporter serves only to make rows, so its path stays empty.
CsvSpool::CsvSpool(CsvContext context, bool sortDesc) : _rows(QString(), std::move(context)), _desc(sortDesc) {}

CsvSpool::~CsvSpool() { clear(); }

// Closing a file made by tmpfile also deletes it, so no rows stay behind on disk.
void CsvSpool::clear() {
    for (Run& r : _runs)
        if (r.file) std::fclose(r.file);
    _runs.clear();
    _buffer.clear();
    _count = 0;
}

// A strict order by time, then packId, then id. Two equal keys are not before each other, so a
// repeated bill continues its run and does not open a new one.
bool CsvSpool::before(const Key& a, const Key& b) const {
    const auto ka = std::tie(a.time, a.packId, a.id);
    const auto kb = std::tie(b.time, b.packId, b.id);
    return _desc ? kb < ka : ka < kb;
}

void CsvSpool::flush() {
    if (_buffer.isEmpty() || _runs.empty()) return;
    // The buffer holds rows of the last run only, which is why they can all go to that run's file.
    if (std::fwrite(_buffer.constData(), 1, size_t(_buffer.size()), _runs.back().file) != size_t(_buffer.size()))
        throw std::runtime_error("cannot write the export's temporary file");
    _buffer.clear();
}

void CsvSpool::add(const Bill& bill) {
    Key key{bill.time, bill.packId, bill.id, 0};
    // A row that does not follow the last one in the bill order begins a new run (a new book).
    if (_runs.empty() || before(key, _runs.back().keys.back())) {
        // The waiting rows belong to the previous run and must reach its file before another run
        // becomes the last.
        flush();
        std::FILE* f = std::tmpfile();
        if (!f) throw std::runtime_error("cannot make the export's temporary file");
        _runs.push_back(Run{f, {}});
    }
    const qsizetype at = _buffer.size();
    _rows.appendRow(bill, _buffer);
    // Rows lie in the file without separators, so these lengths, in the order of writing, are the
    // only way to tell them apart again.
    key.length = qint32(_buffer.size() - at);
    _runs.back().keys.push_back(key);
    ++_count;
    if (_buffer.size() >= csv_exporter_impl::kChunk) flush();
}

// Merges the runs: as each is sorted, the next row of the whole file is among the first unread
// rows of the runs. Only the keys and about one chunk of rows are held in memory.
void CsvSpool::writeTo(const QString& path, const std::function<void(double)>& progress) {
    using namespace csv_exporter_impl;
    flush();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + out.errorString().toStdString());
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QByteArray chunk("\xEF\xBB\xBF");
    {
        const QStringList title = CsvExporter::getCsvTitle();
        QString text;
        for (qsizetype i = 0; i < title.size(); ++i) {
            if (i) text += QLatin1Char(',');
            text += CsvExporter::quoteField(title[i]);
        }
        chunk += text.toUtf8();
    }
    auto write = [&] {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + out.errorString().toStdString());
        }
        chunk.clear();
    };
    // next[r] is the first unread key of run r. It moves together with the file's read position,
    // since each row picked is read at once.
    std::vector<size_t> next(_runs.size(), 0);
    for (const Run& r : _runs)
        if (std::fseek(r.file, 0, SEEK_SET) != 0) throw std::runtime_error("cannot read the export's temporary file");
    // Limits the reports to roughly a thousand: 5000 bills report every fifth row, and fewer than
    // 2000 report each one.
    const qint64 step = std::max<qint64>(1, _count / kShareSteps);
    QByteArray row;
    for (qint64 done = 0; done < _count; ++done) {
        // The run whose next row comes first; runs are few (one per book).
        size_t pick = _runs.size();
        for (size_t r = 0; r < _runs.size(); ++r) {
            // A run that has been used up drops out of the comparison. On equal keys the earlier
            // run keeps its place, because before is strict.
            if (next[r] >= _runs[r].keys.size()) continue;
            if (pick == _runs.size() || before(_runs[r].keys[next[r]], _runs[pick].keys[next[pick]])) pick = r;
        }
        const Key& key = _runs[pick].keys[next[pick]++];
        row.resize(key.length);
        if (key.length > 0 && std::fread(row.data(), 1, size_t(key.length), _runs[pick].file) != size_t(key.length))
            throw std::runtime_error("cannot read the export's temporary file");
        // The break goes before each row, so the file does not end with one.
        chunk += "\r\n";
        chunk += row;
        if (chunk.size() >= kChunk) write();
        if (progress && (done + 1) % step == 0) progress(double(done + 1) / double(_count));
    }
    // Writes the rest below a full chunk; with no bills that is the byte order mark and the title
    // alone.
    write();
    if (!out.commit())
        throw std::runtime_error("cannot save " + path.toStdString() + ": " + out.errorString().toStdString());
    // Full progress is reported only after commit, when the file is in place. The loop may have
    // stopped short of it.
    if (progress) progress(1.0);
}

QByteArray CsvExporter::buildFile(const QList<Bill>& bills, const std::function<void(double)>& progress) const {
    QString text;
    // A guess of 160 characters per row that saves reallocations; longer text still fits, as the
    // string grows.
    text.reserve(64 + bills.size() * 160);
    auto appendRow = [&text](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i) text += QLatin1Char(',');
            text += quoteField(fields[i]);
        }
    };
    appendRow(getCsvTitle());
    const qsizetype n = bills.size();
    // About fifty reports in all: 500 bills give one every ten rows.
    const qsizetype step = std::max<qsizetype>(1, n / 50);
    QStringList fields;
    for (qsizetype i = 0; i < n; ++i) {
        const QVariantList row = parseData(bills[i]);
        fields.clear();
        // The amount is the one field that arrives as a double and must take formatNumber's form;
        // the fees are text already.
        for (const QVariant& v : row)
            fields << (v.typeId() == QMetaType::Double ? formatNumber(v.toDouble()) : v.toString());
        text += QLatin1String("\r\n");
        appendRow(fields);
        if (progress && (i + 1) % step == 0) progress(double(i + 1) / double(n));
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QStringList CsvExporter::getCsvTitle() {
    return {QStringLiteral("ID"),       QStringLiteral("时间"),     QStringLiteral("分类"),
            QStringLiteral("二级分类"), QStringLiteral("类型"),     QStringLiteral("金额"),
            QStringLiteral("币种"),     QStringLiteral("账户1"),    QStringLiteral("账户2"),
            QStringLiteral("备注"),     QStringLiteral("已报销"),   QStringLiteral("手续费"),
            QStringLiteral("优惠券"),   QStringLiteral("记账者"),   QStringLiteral("账单标记"),
            QStringLiteral("标签"),     QStringLiteral("账单图片"), QStringLiteral("关联账单")};
}

QVariantList CsvExporter::parseData(const Bill& bill) const {
    using namespace csv_exporter_impl;
    QString cate;
    QString subCate;
    if (bill.parentCategory()) {
        cate = categoryName(bill.parentCategory());
        subCate = categoryName(bill.category);
        if (subCate.isEmpty()) subCate = S::of().bill_type_other();
    } else {
        cate = categoryName(bill.category);
        if (cate.isEmpty()) cate = S::of().bill_type_other();
    }
    QString currency = _ctx.baseCurrency;
    if (const CurrencyExtra* c = bill.getCurrencyExtra(); c && c->srcSymbol && !c->srcSymbol->isEmpty())
        currency = *c->srcSymbol;
    const bool reimbursed = bill.type == Bill::Baoxiao && bill.extra &&
                            (bill.extra->baoxiaoed == 1 || (bill.extra->bxs && !bill.extra->bxs->isEmpty()));
    const double fee = bill.extra ? bill.extra->transfee : 0.0;

    QVariantList row;
    row.reserve(kColumns);
    // Names, accounts, remarks and tags are guarded, as their text comes from outside this code.
    // The amount is not: an apostrophe before -5.0 would turn the number into text.
    row << wrapBillId(bill.id) << formatTime(bill.time) << guardFormula(cate) << guardFormula(subCate)
        << typeName(bill.type) << QVariant(bill.money) << guardFormula(currency)
        << guardFormula(bill.fromact.value_or(QString())) << guardFormula(bill.targetact.value_or(QString()))
        << guardFormula(bill.remark.value_or(QString())) << (reimbursed ? QStringLiteral("是") : QString())
        << (fee > 0 ? formatNumber(fee) : QString()) << (fee < 0 ? formatNumber(-fee) : QString())
        << guardFormula(parseUserName(bill)) << parseBillFlag(bill.extra, _ctx.chinese)
        << guardFormula(parseTags(bill.tagList())) << parseRealImageUrls(bill.images) << getSourceBillId(bill);
    return row;
}

QString CsvExporter::wrapBillId(qint64 id) { return QStringLiteral("zv") + QString::number(id); }

QString CsvExporter::getSourceBillId(const Bill& bill) {
    if (!bill.extra) return {};
    if (bill.extra->bxsid > 0) return wrapBillId(bill.extra->bxsid);
    if (bill.extra->refundsid > 0) return wrapBillId(bill.extra->refundsid);
    return {};
}

// The name on the bill comes first. The login user's name fills in only when the ids match and are
// not empty, and otherwise the column stays empty.
QString CsvExporter::parseUserName(const Bill& bill) const {
    if (bill.userName()) return *bill.userName();
    if (!bill.userid.isEmpty() && bill.userid == _ctx.loginUserId) return _ctx.loginUserName.value_or(QString());
    return {};
}

QString CsvExporter::parseBillFlag(const CowOptional<BillExtra>& extra, bool chinese) {
    if (!extra) return {};
    // Two independent bits: flag 1 gives the first text, 2 the second, and 3 the combined one,
    // which therefore has to be tested first.
    const bool notCount = (extra->flag & 1) != 0;
    const bool notBudget = (extra->flag & 2) != 0;
    if (notCount && notBudget) return chinese ? QStringLiteral("不计收支&预算") : QStringLiteral("nc&nb");
    if (notCount) return chinese ? QStringLiteral("不计收支") : QStringLiteral("nc");
    if (notBudget) return chinese ? QStringLiteral("不计预算") : QStringLiteral("nb");
    return {};
}

QString CsvExporter::parseTags(const std::optional<QList<Tag>>& tags) {
    if (!tags) return {};
    QStringList names;
    for (const Tag& t : *tags)
        names << t.name;
    return names.join(QLatin1Char('#'));
}

// A key without an address still adds an empty entry, so the places in the list match those of the
// images.
QString CsvExporter::parseRealImageUrls(const std::optional<QStringList>& images) {
    if (!images || images->isEmpty()) return {};
    QStringList urls;
    for (const QString& key : *images)
        urls << Bill::getImageUrls(key, false).value_or(QString());
    return urls.join(QLatin1Char(','));
}

QString CsvExporter::typeName(int type) {
    const S& s = S::of();
    switch (type) {
    case 0: return s.spend();
    case 1: return s.income();
    case 2: return s.tranfser();
    case 3: return s.tranfser_credit_simple();
    case 4: return s.zhaiwu_shoukuan();
    case 5: return s.baoxiao();
    case 6: return s.zhaiwu_debt();
    case 7: return s.zhaiwu_loan();
    case 9: return s.zhaiwu_huankuan();
    case 10: return s.zhaiwu_lixi_outcome();
    case 11: return s.zhaiwu_lixi_income();
    case 20: return s.refund();
    // 21 and 22 share one name; numbers without a case, such as 8, fall to the default.
    case 21:
    case 22: return s.ed_baoxiao();
    case -2: return s.all();
    default: return s.bill_type_other();
    }
}

QString CsvExporter::formatNumber(double value) {
    char buf[48];
    return QString::fromLatin1(buf, csv_exporter_impl::numberText(value, buf));
}

// Quotes only where a comma, quote or line break requires it, and doubles the quotes inside: a"b
// becomes "a""b".
QString CsvExporter::quoteField(const QString& text) {
    for (QChar ch : text) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('"') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            QString q = text;
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + q + QLatin1Char('"');
        }
    }
    return text;
}

// Spreadsheet programs may take a text with such a first character for a formula, and the
// apostrophe prevents that. It must run before quoteField so that the apostrophe lands inside the
// quotes: =1,2 becomes "'=1,2".
QString CsvExporter::guardFormula(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar c = text.front();
    if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
        c == QLatin1Char('\t') || c == QLatin1Char('\r'))
        return QLatin1Char('\'') + text;
    return text;
}

// Both ways give the same layout, so the choice between them does not show in the file.
QString CsvExporter::formatTime(qint64 seconds) {
    char stamp[19];
    if (csv_exporter_impl::localStamp(seconds, stamp)) return QString::fromLatin1(stamp, sizeof stamp);
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::unique_ptr<IExporter<QList<Bill>>> ExportFactory::getExporter(const QString& file) {
    return std::make_unique<CsvExporter>(file);
}
