// The envelope reader with an integer parser: any bytes give a result, never a crash.
#include "core/network/abs_request.h"
#include "core/network/api_response.h"
#include "core/network/parser/abs_parser.h"

#include <QtCore/QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    CommonRequest request("fuzz", "envelope");
    request.silent = true;
    request.parser = std::make_shared<IntValueParser>();
    api_response::_parseAPIResponse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), request);
    return 0;
}
