// Typed amounts and the compatible number reader: plain decimals or a refusal.
#include "utils/zv_money_formatter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto v = ZVMoneyFormatter::parseTypedAmount(text)) {
        if (!std::isfinite(*v) || std::fabs(*v) >= 1e12) std::abort(); // at most 12 digits
    }
    const double d = ZVMoneyFormatter::string2Double(text, -7.0);
    if (!std::isfinite(d)) std::abort();
    return 0;
}
