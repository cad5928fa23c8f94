// The inputs that once crashed a reader or were read as success, kept beside the fuzz targets
// (tests/data/fuzz/<reader>/): "refuse_*" files must be refused, "accept_*" files read.
#include "bean/asset_type.h"
#include "bean/bill.h"
#include "bean/tag.h"
#include "configkit/config_kit_data.h"
#include "core/native/desktop_host.h"
#include "core/network/abs_request.h"
#include "core/network/api_response.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/request_environment.h"
#include "database/page_salvage.h"
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/json_input.h"
#include "utils/prefs_store.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <functional>
#include <gtest/gtest.h>

namespace hostile_corpus_test {

// A file that can't be opened gives the same empty bytes as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the reader takes the input as good.
using Reader = std::function<bool(const QByteArray&)>;

// Only an ec of 200 counts as read; any other code is a refusal.
bool envelopeReads(const QByteArray& bytes) {
    CommonRequest request("corpus", "envelope");
    request.silent = true;
    request.parser = std::make_shared<IntValueParser>();
    return api_response::_parseAPIResponse(bytes, request).ec == 200;
}

// The first byte picks the record type and the rest is its JSON: a byte of value 2 followed by
// text is read as a Card. The values are raw bytes, so the character '2' (50) would reach the
// default branch.
bool recordReads(const QByteArray& bytes) {
    // Without this check bytes[0] would have nothing to read, and size - 1 would become a huge
    // size_t.
    if (bytes.isEmpty()) return false;
    const auto j = json_input::parse(std::string_view(bytes.constData() + 1, size_t(bytes.size() - 1)), "corpus");
    if (j.is_discarded()) return false;
    switch (bytes[0]) {
    case 0: return Bill::fromJson(j).has_value();
    case 2: return Card::fromJson(j).has_value();
    case 7: return Tag::fromJson(j).has_value();
    // An unknown type fails the test, so that a wrongly made "refuse_" file can't pass as a
    // refusal.
    default: ADD_FAILURE() << "no reader " << int(bytes[0]); return false;
    }
}

bool settingsRead(const QByteArray& bytes) {
    testenv::ScopedDataDir dir;
    const QString path = dir.path() + "/settings.json";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    f.close();
    PrefsStore store(path);
    // Both conditions are needed, so a file that stays in place but yields no entry also counts as
    // not read.
    return QFile::exists(path) && store.size() > 0; // a refused file is moved aside
}

// The result depends on the separators that the test sets before its loop.
bool moneyReads(const QByteArray& bytes) {
    return ZVMoneyFormatter::parseTypedAmount(QString::fromUtf8(bytes)).has_value();
}

// Reloading reports no result here, so acceptance is judged by its effect: the document must
// differ from the built-in defaults. An "accept_" file therefore has to change at least one
// setting.
bool configReads(const QByteArray& bytes) {
    testenv::ScopedDataDir dir;
    const QString path = dir.path() + "/config.json";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    f.close();
    qputenv("ZELVO_CONFIG", path.toUtf8());
    AppConfig::reload();
    const bool changed = AppConfig::doc() != AppConfig::builtInDefaults();
    // Must follow the comparison. The variable is cleared before the second reload, so the next
    // input doesn't start from this configuration.
    qunsetenv("ZELVO_CONFIG");
    AppConfig::reload();
    return changed;
}

bool socketLineReads(const QByteArray& bytes) { return DesktopHost::parseCall(bytes).has_value(); }

bool remoteConfigReads(const QByteArray& bytes) {
    const auto json = json_input::parse(bytes, "corpus");
    // Also catches the discarded value that stands for JSON that did not parse.
    if (!json.is_object()) return false;
    try {
        return ConfigKitData::fromJson(json).has_value();
    } catch (const ConfigKitFormatError&) {
        // Only this error is a refusal. Another exception leaves the reader and fails the test.
        return false;
    }
}

// Whether the page reader finds bills on the pages.
bool pagesRead(const QByteArray& bytes) {
    const auto pages = page_salvage::pagesOf(bytes);
    const auto shape = page_salvage::shapeOf("user_bill");
    if (!pages || !shape) return false;
    const auto map = page_salvage::mapPages(*pages);
    // Pages are numbered from 1, so the last one is count() itself. One page with rows is enough.
    for (qint64 n = 1; n <= pages->count(); ++n)
        if (page_salvage::pageRows(*pages, map, *shape, n)) return true;
    return false;
}

} // namespace hostile_corpus_test

using namespace hostile_corpus_test;

TEST(HostileCorpus, EveryKeptInputIsHandled) {
    RequestEnvironment::reset();
    ZVMoneyFormatter::setSeparators(".", ",");
    const std::pair<const char*, Reader> readers[] = {
        {"envelope", envelopeReads},
        {"records", recordReads},
        {"settings", settingsRead},
        {"money", moneyReads},
        {"config", configReads},
        {"socket_line", socketLineReads},
        {"remote_config", remoteConfigReads},
        {"page_salvage", pagesRead},
    };
    int files = 0;
    for (const auto& [name, read] : readers) {
        const QDir dir(QStringLiteral(ZELVO_TEST_DATA_DIR "/fuzz/") + name);
        ASSERT_TRUE(dir.exists()) << name;
        for (const QString& file : dir.entryList(QDir::Files)) {
            SCOPED_TRACE((QString(name) + "/" + file).toStdString());
            const bool accept = file.startsWith("accept_");
            // The file name carries the expected verdict, so a file with neither prefix stops the
            // test.
            ASSERT_TRUE(accept || file.startsWith("refuse_"));
            EXPECT_EQ(read(readAll(dir.filePath(file))), accept);
            ++files;
        }
    }
    // Keeps the test from passing on folders that have lost their files.
    EXPECT_GE(files, 20);
    ZVMoneyFormatter::resetSeparators();
}
