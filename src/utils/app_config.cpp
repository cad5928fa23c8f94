/*
 * Keeps one process-wide JSON document, made of built-in defaults with an optional file merged
 * over them, and answers typed lookups by dotted path. The first access through doc() loads it;
 * later reads use the kept copy until reload() builds it again. The typed getters go through
 * find() and fall back to a default or an empty result instead of failing. Problems with the file
 * are logged and leave the defaults in force.
 */
#include "utils/app_config.h"

#include "utils/app_paths.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cmath>
#include <limits>
#include <optional>

namespace app_config_impl {

// Everything here is safe to ship: hosts point at the reserved ".invalid" domain, so an
// installation without its configuration file reaches nothing.
const char* kDefaults = R"JSON({
  "api": {
    "host_cn": "https://api-cn.zelvo.invalid",
    "host_global": "https://api.zelvo.invalid",
    "host_cn_alt": "https://api-cn2.zelvo.invalid"
  },
  "links": {
    "pub_image_host": "https://img.zelvo.invalid/",
    "sharebook_url": "https://help.zelvo.invalid/sharebook.html",
    "repeattask_url": "https://help.zelvo.invalid/repeattask.html",
    "instalment_url": "https://help.zelvo.invalid/instalment.html",
    "xhs_profile": "https://social.zelvo.invalid/profile",
    "web_domain": "www.zelvo.invalid",
    "docs_host": "https://help.zelvo.invalid",
    "app_link_host": "x-callback-url",
    "tags_help_url": "https://help.zelvo.invalid/tags.html"
  },
  "resource_host": "https://res.zelvo.invalid",
  "signing": {
    "reqid_salt": "k3Vd8QmZr2Lx7Tb9Np4W",
    "reqid_const": 31415926,
    "tok_const": "2718281",
    "encreqid_salt": "hB5wE0yU3iO6aJ"
  },
  "hopsa": {
    "urls": ["https://hopsa.zelvo.invalid/zv.json"]
  },
  "pellora": {
    "host": "https://pellora.zelvo.invalid",
    "api_key": "",
    "api_secret": "",
    "bank_thread_id": ""
  },
  "appcenter": {
    "host": "https://in.appcenter.invalid",
    "app_secret": ""
  },
  "upload": {
    "host": "https://upload.zelvo.invalid"
  },
  "webua": {
    "uid_prefix": "zv0u",
    "uid_suffix": "u0",
    "sign_text": "zvsg",
    "sign_number": "1000"
  },
  "debug": {
    "user_ids": []
  },
  "bill_image_host": "http://billimg.zelvo.invalid/",
  "account": {
    "code_separator": "#z#"
  },
  "wechat": {
    "app_id": "",
    "universal_link": "",
    "open_host": "https://open.weixin.invalid",
    "relay_host": "https://www.zelvo.invalid"
  },
  "weibo": {
    "app_key": "",
    "open_host": "https://api.weibo.invalid",
    "relay_host": "https://www.zelvo.invalid"
  }
})JSON";

// Descends one dot-separated part at a time: "api.host_cn" looks up "api", then "host_cn". A
// missing key, or a value on the way that is not an object, gives nullptr; array elements cannot
// be addressed. The result points into root, so it must not outlive a change to root.
const AppConfig::Json* findIn(const AppConfig::Json& root, const char* path) {
    const AppConfig::Json* node = &root;
    QByteArray p(path);
    for (const QByteArray& part : p.split('.')) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(part.toStdString());
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

// A JSON number as a 64-bit integer: none when it is fractional or out of range.
std::optional<qint64> integerOf(const AppConfig::Json& j) {
    // Must come before the next test, because is_number_integer() is also true for unsigned
    // values. 9223372036854775808, one above the qint64 maximum, is turned away here instead of
    // wrapping to a negative number.
    if (j.is_number_unsigned()) {
        if (j.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())) return j.get<qint64>();
        return std::nullopt;
    }
    if (j.is_number_integer()) return j.get<qint64>();
    if (!j.is_number()) return std::nullopt;
    // Whole numbers written as floating point are accepted: 1e3 gives 1000, 1.5 gives none. The
    // upper bound is strict because 2^63 is exact as a double but does not fit in qint64.
    const double d = j.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return qint64(d);
    return std::nullopt;
}

// defaults stays as parsed, while doc is the working copy that overlays change.
struct State {
    AppConfig::Json defaults = AppConfig::Json::parse(kDefaults); // built-in text
    AppConfig::Json doc;
    bool loaded = false;
};

State& state() {
    // Built on first use, so the built-in text is parsed then; text that is not valid JSON would
    // throw here.
    static State s;
    return s;
}

void load() {
    State& s = state();
    // Starting from the defaults again drops whatever an earlier file or test overlay had changed.
    s.doc = s.defaults;
    const QString path = AppConfig::overrideFilePath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QFile f(path);
        if (!QFileInfo(path).isDir() && f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            AppConfig::Json patch = json_input::parse(bytes, "configuration file");
            if (patch.is_object()) {
                // Merge patch rules apply: nested objects merge key by key, an array replaces the
                // old array whole, and null removes the key. With {"api": {"host_cn": null}} a
                // lookup of "api.host_cn" finds nothing, and string() returns its def.
                s.doc.merge_patch(patch);
            } else {
                qCWarning(lcCore) << "configuration file is not a JSON object, ignored:" << path;
            }
        } else if (!qEnvironmentVariable("ZELVO_CONFIG").isEmpty()) {
            qCWarning(lcCore).noquote() << "ZELVO_CONFIG names a file that cannot be read; built-in configuration used:"
                                        << path << "(" + f.errorString() + ")";
        } else {
            qCWarning(lcCore).noquote() << "configuration file cannot be read:" << path << "(" + f.errorString() + ")";
        }
    } else if (!qEnvironmentVariable("ZELVO_CONFIG").isEmpty()) {
        // Logged only when the variable names the file; having no zelvo_config.json in the data
        // folder is a normal case and stays silent.
        qCWarning(lcCore).noquote() << "ZELVO_CONFIG names a file that does not exist; built-in configuration used:"
                                    << path;
    }
    // Set after a failure too, so a bad file is not read and reported again on each lookup;
    // reload() tries again.
    s.loaded = true;
}

} // namespace app_config_impl

using namespace app_config_impl;

const AppConfig::Json& AppConfig::builtInDefaults() { return state().defaults; }

QString AppConfig::overrideFilePath() {
    const QString env = qEnvironmentVariable("ZELVO_CONFIG");
    if (!env.isEmpty()) return env;
    return AppPaths::dataFile("zelvo_config.json");
}

const AppConfig::Json& AppConfig::doc() {
    // Callers get a reference to the live document. reload() and overlayForTest() change it in
    // place, so pointers from find() must not be kept across them.
    if (!state().loaded) load();
    return state().doc;
}

void AppConfig::reload() { load(); }

void AppConfig::overlayForTest(const Json& patch) {
    // Load first: otherwise the next doc() call would load and throw the overlay away. Repeated
    // overlays add up until reload().
    if (!state().loaded) load();
    state().doc.merge_patch(patch);
}

const AppConfig::Json* AppConfig::find(const char* path) { return app_config_impl::findIn(doc(), path); }

QString AppConfig::string(const char* path, const QString& def) {
    const Json* j = find(path);
    // A value of another type gives def and is not converted; an empty string is a valid value and
    // is returned as it is.
    if (!j || !j->is_string()) return def;
    return QString::fromStdString(j->get<std::string>());
}

QString AppConfig::docsHost() {
    QString host = string("links.docs_host");
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString AppConfig::docsUrl(const QString& path) {
    const QString host = docsHost();
    // The two are joined as they stand, so path has to bring its own leading slash.
    return host.isEmpty() ? QString() : host + path;
}

qint64 AppConfig::integer(const char* path, qint64 def) {
    const Json* j = find(path);
    // A number in quotes is a string, so it gives def without a warning.
    if (!j || !j->is_number()) return def;
    if (const auto v = integerOf(*j)) return *v;
    // An out-of-range value never stands in for a constant: the built-in one does.
    const Json* builtIn = findIn(state().defaults, path);
    // A fractional or too large number, such as 1.5, yields the built-in value for the same path;
    // def is the last resort, when the defaults hold no usable integer there.
    const std::optional<qint64> fallback = builtIn ? integerOf(*builtIn) : std::nullopt;
    qCWarning(lcCore) << "configuration value" << path << "is not an integer in range;"
                      << (fallback ? "built-in value used" : "default used");
    return fallback.value_or(def);
}

QStringList AppConfig::stringList(const char* path) {
    QStringList out;
    const Json* j = find(path);
    if (!j || !j->is_array()) return out;
    for (const auto& v : *j) {
        // Other element types are skipped: ["a", 1, "b"] gives "a" and "b". A missing key and an
        // empty array look the same to the caller.
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    }
    return out;
}
