// The remote configuration document: any bytes give a document, none, or a format error.
#include "configkit/config_kit_data.h"
#include "utils/json_input.h"

#include <QtCore/QByteArray>
#include <cstddef>
#include <cstdint>

// Parses the input as JSON and, if it is an object, builds a ConfigKitData from it, then asks the
// result for the upgrade check and the download address. A ConfigKitFormatError is an accepted
// outcome; an exception of another type leaves the function and counts as a fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const auto json =
        json_input::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "remote configuration");
    if (!json.is_object()) return 0;
    try {
        if (auto doc = ConfigKitData::fromJson(json)) {
            (void)doc->canUpgrade(1400);
            if (doc->version) (void)doc->version->getDownloadUrl();
        }
    } catch (const ConfigKitFormatError&) {}
    return 0;
}
