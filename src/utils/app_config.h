#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

// The configuration document of an installation: hosts, signing salts and constants, app ids,
// service keys. Built-in defaults (hosts under ".invalid") are overlaid, key by key, by the
// JSON file named by ZELVO_CONFIG, or else by "zelvo_config.json" in the data folder.
//
// Keys are dotted paths into the document: AppConfig::string("api.host_cn").
class AppConfig {
public:
    using Json = nlohmann::ordered_json;

    static const Json& doc();
    static QString string(const char* path, const QString& def = {});
    static qint64 integer(const char* path, qint64 def = 0);
    static QStringList stringList(const char* path);
    static const Json* find(const char* path); // nullptr when absent
    // The help host ("links.docs_host") without trailing slashes.
    static QString docsHost();
    // An article on the help host ("/budget.html"); empty when no host is set.
    static QString docsUrl(const QString& path);

    // Reads the defaults and the override file again.
    static void reload();
    // Tests: overlay a document on the built-in defaults (merge patch); reload() undoes it.
    static void overlayForTest(const Json& patch);

    static const Json& builtInDefaults();
    static QString overrideFilePath();
};
