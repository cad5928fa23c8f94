#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <optional>
#include <variant>

// A key-value file of typed values (text, 64-bit integer, double) kept as one JSON object.
// Reads are answered from memory; every write rewrites the file at once through QSaveFile, so
// the file on disk is always either the old or the new whole document.
class PrefsStore {
public:
    using Value = std::variant<QString, qint64, double>;

    // Loads the file when it exists. A file that cannot be read or does not parse is moved aside
    // (".bad-<ms>") and the store starts empty; one that cannot even be moved is never written
    // over (saves fail). Entries of other JSON types are skipped.
    explicit PrefsStore(QString path);

    bool contains(const QString& key) const { return _values.contains(key); }
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const; // an integer entry reads as a double
    int size() const { return int(_values.size()); }

    // Each returns whether the file was written (false on a full disk, logged as "no space
    // left"). The value is kept in memory either way. The file is of mode 0600.
    bool setString(const QString& key, const QString& value);
    bool setInteger(const QString& key, qint64 value);
    bool setReal(const QString& key, double value); // NaN and infinities are refused
    bool remove(const QString& key);

private:
    void load();
    void moveAside(const char* why);
    bool save() const;

    QString _path;
    QHash<QString, Value> _values;
    bool _keepOffFile = false;
};
