#include "ui/startup/font_warmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <thread>

namespace font_warmup {

namespace font_warmup_impl {

// Joins at exit too, so a launch that ends before the first text never leaves the worker running.
struct Worker {
    std::thread thread;
    ~Worker() { join(); }
    void join() {
        if (thread.joinable()) thread.join();
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

} // namespace font_warmup_impl

void start() {
    auto& w = font_warmup_impl::worker();
    if (w.thread.joinable()) return;
    // FcInit keeps the configuration as the current one; Qt's font database later takes it as is.
    try {
        w.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself at the first text.
    }
}

void finish() { font_warmup_impl::worker().join(); }

} // namespace font_warmup
