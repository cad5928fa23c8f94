/*
 * Holds typed settings in a hash and mirrors them to one JSON file. The constructor loads the
 * file; from then on reads look only at the hash, and a setter changes the hash first and then
 * calls save, which writes the entire document. A file that load cannot use is renamed out of the
 * way, and if that fails _keepOffFile blocks later saves so that its content survives.
 */
#include "utils/prefs_store.h"

#include "utils/clock.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace prefs_store_impl {

void reportSaveFailure(const QString& path, const QString& error, int err) {
    // The message is searched as well, since errno may no longer hold the cause when it gets here.
    if (err == ENOSPC || err == EDQUOT || error.contains(QLatin1String("No space left"), Qt::CaseInsensitive)) {
        qCCritical(lcCore) << "settings: cannot save" << path << "- no space left on the device";
    } else {
        qCCritical(lcCore) << "settings: cannot save" << path << error;
    }
}

} // namespace prefs_store_impl

using prefs_store_impl::reportSaveFailure;

PrefsStore::PrefsStore(QString path) : _path(std::move(path)) { load(); }

std::optional<QString> PrefsStore::string(const QString& key) const {
    auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::nullopt;
    // A value of another type reads as missing, with a warning, and stays stored as it is.
    if (const auto* s = std::get_if<QString>(&*it)) return *s;
    qCWarning(lcCore) << "settings: key" << key << "holds no text";
    return std::nullopt;
}

std::optional<qint64> PrefsStore::integer(const QString& key) const {
    auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::nullopt;
    if (const auto* i = std::get_if<qint64>(&*it)) return *i;
    qCWarning(lcCore) << "settings: key" << key << "holds no integer";
    return std::nullopt;
}

std::optional<double> PrefsStore::real(const QString& key) const {
    auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::nullopt;
    if (const auto* d = std::get_if<double>(&*it)) return *d;
    // JSON written as 3 is loaded as an integer, so it is accepted here; beyond 2^53 the
    // conversion may round.
    if (const auto* i = std::get_if<qint64>(&*it)) return double(*i);
    qCWarning(lcCore) << "settings: key" << key << "holds no number";
    return std::nullopt;
}

bool PrefsStore::setString(const QString& key, const QString& value) {
    _values.insert(key, value);
    return save();
}

bool PrefsStore::setInteger(const QString& key, qint64 value) {
    _values.insert(key, value);
    return save();
}

bool PrefsStore::setReal(const QString& key, double value) {
    // JSON has no form for NaN or infinity: the library would write null, which load skips.
    // Refusing before the insert keeps the previous value.
    if (!std::isfinite(value)) {
        qCWarning(lcCore) << "settings: refused a non-finite number for" << key;
        return false;
    }
    _values.insert(key, value);
    return save();
}

bool PrefsStore::remove(const QString& key) {
    // An absent key counts as success and does not rewrite the file.
    if (!_values.remove(key)) return true;
    return save();
}

void PrefsStore::moveAside(const char* why) {
    // QFile::rename does not overwrite, so an existing file of this name makes the move fail
    // rather than be lost.
    const QString aside = _path + ".bad-" + QString::number(Clock::nowMs());
    if (QFile::rename(_path, aside)) {
        qCCritical(lcCore) << "settings: file" << why << "- moved to" << aside;
        return;
    }
    // It cannot be moved either: keep it untouched and refuse to save over it.
    _keepOffFile = true;
    qCCritical(lcCore) << "settings: file" << why << "and cannot be moved aside; settings are not saved";
}

void PrefsStore::load() {
    _keepOffFile = false;
    _values.clear();
    QFile file(_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Never write over a file that was not read: it may still hold every setting.
        qCCritical(lcCore) << "settings: cannot read" << _path << file.errorString();
        moveAside("cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so the error state is checked too, and
    // before close, which can clear it.
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        moveAside("cannot be read to its end");
        return;
    }

    Json doc = json_input::parse(bytes, "settings");
    // Valid JSON that is not an object, such as [], is moved aside too.
    if (doc.is_discarded() || !doc.is_object()) {
        moveAside("does not parse");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json& v = it.value();
        if (v.is_string()) {
            _values.insert(key, QString::fromStdString(v.get<std::string>()));
        } else if (v.is_number_integer()) {
            // The conversion to qint64 would wrap: 9223372036854775808 would turn into the lowest
            // negative number.
            if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
                qCWarning(lcCore) << "settings: integer out of range for" << key;
                continue;
            }
            _values.insert(key, v.get<qint64>());
        } else if (v.is_number_float()) {
            _values.insert(key, v.get<double>());
        } else {
            // Booleans, nulls, arrays and objects end here. They never enter the hash, so the next
            // successful save leaves them out of the file.
            qCWarning(lcCore) << "settings: skipped key of unsupported type" << key;
        }
    }
}

bool PrefsStore::save() const {
    QList<QString> keys = _values.keys();
    // QHash has no stable order and ordered_json keeps the order of insertion, so sorting makes
    // equal settings give equal text.
    std::sort(keys.begin(), keys.end());
    Json doc = Json::object();
    for (const QString& key : keys) {
        const Value& v = _values[key];
        const std::string k = key.toStdString();
        if (const auto* s = std::get_if<QString>(&v)) {
            doc[k] = s->toStdString();
        } else if (const auto* i = std::get_if<qint64>(&v)) {
            doc[k] = *i;
        } else {
            doc[k] = std::get<double>(v);
        }
    }
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw out of the setter.
    const std::string text = doc.dump(1, ' ', false, Json::error_handler_t::replace);

    if (_keepOffFile) {
        qCCritical(lcCore) << "settings: not saved, the unread file" << _path << "is kept as it is";
        return false;
    }
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(_path).absolutePath());
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportSaveFailure(_path, file.errorString(), errno);
        return false;
    }
    // Set on the temporary file before any content is written; the mode goes with it when commit
    // renames it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Cleared so that a code left by an earlier call is not reported as the cause.
    errno = 0;
    const bool written = file.write(text.data(), qint64(text.size())) == qint64(text.size());
    const int writeErrno = errno;
    if (!written) {
        reportSaveFailure(_path, file.errorString(), writeErrno);
        // After cancelWriting, commit discards the temporary file and leaves the old settings in
        // place.
        file.cancelWriting();
        file.commit();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        // Buffered data may reach the disk only in commit, so a full disk can first show here; the
        // errno of the write is the fallback.
        reportSaveFailure(_path, file.errorString(), errno ? errno : writeErrno);
        return false;
    }
    return true;
}
