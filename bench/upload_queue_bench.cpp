/*
 * Times two cases of the upload queue: restoring a queue file whose copies are absent, and
 * draining a queue whose copies all exist. Both point the data folder at a temporary directory,
 * write upload_queue/queue.json by hand, reset the shared processor and then call restore(), which
 * takes its tasks from that file. The processor, session user and data folder are shared by the
 * process, so each case resets the processor and lifts its folder override when it ends.
 */
#include "bench_app.h"
#include "core/upload/file_upload_processor.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace upload_queue_bench_impl {

// Pads to 32 hex digits, so each index has its own key of equal length: 255 gives thirty zeros and
// then "ff".
QString hexKey(int i) { return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')); }

// The copy's name is the key plus ".jpg", the same name the drain case gives its files. Keys hold
// hex digits alone, so they need no JSON escaping.
QByteArray queueText(int tasks) {
    QByteArray out = R"({"version":1,"tasks":[)";
    for (int i = 0; i < tasks; ++i) {
        if (i) out += ',';
        const QByteArray key = hexKey(i).toLatin1();
        out += R"({"key":")" + key + R"(","owner":"u1","copy":")" + key +
               R"(.jpg","picked":"/home/user/Pictures/receipt.jpg","attempts":0})";
    }
    return out + "]}";
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace upload_queue_bench_impl

using namespace upload_queue_bench_impl;

// A queue file of N tasks whose copies are gone: read, every task dropped, the file rewritten.
static void BM_UploadQueueLoadMissingCopies(benchmark::State& state) {
    benchApp();
    QTemporaryDir dir;
    AppPaths::overrideDataDir(dir.path());
    Session::setUserIdForTest({});
    const QByteArray text = queueText(int(state.range(0)));
    const QString queue = dir.path() + "/upload_queue";
    QDir().mkpath(queue);
    auto& q = imageUploadProcessor();
    for (auto _ : state) {
        state.PauseTiming();
        // Written anew each round, since the restore before it dropped the tasks and rewrote the
        // file.
        writeFile(queue + "/queue.json", text);
        q.resetForTest();
        state.ResumeTiming();
        q.restore();
        benchmark::DoNotOptimize(q.pendingItems().size());
    }
    state.counters["queue_MB"] = double(text.size()) / (1024 * 1024);
    q.resetForTest();
    AppPaths::overrideDataDir({});
}
BENCHMARK(BM_UploadQueueLoadMissingCopies)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// N queued copies uploaded by a put that succeeds at once: the whole drain.
static void BM_UploadQueueDrain(benchmark::State& state) {
    benchApp();
    QTemporaryDir dir;
    AppPaths::overrideDataDir(dir.path());
    const int n = int(state.range(0));
    const QString queue = dir.path() + "/upload_queue";
    QDir().mkpath(queue);
    auto& q = imageUploadProcessor();
    for (auto _ : state) {
        state.PauseTiming();
        q.resetForTest();
        for (int i = 0; i < n; ++i)
            writeFile(queue + "/" + hexKey(i) + ".jpg", "not a picture");
        writeFile(queue + "/queue.json", queueText(n));
        Session::setUserIdForTest(QStringLiteral("u1"));
        KV::saveSysString(FileUploadProcessor::tokenKey(), QStringLiteral("token"), {.encrypt = true});
        KV::saveSysInt(FileUploadProcessor::tokenTimeKey(), Clock::nowSeconds());
        // The replaced put reports success without any network, so the timing covers the queue's
        // own work.
        QiniuFileUploader::setPutForTest(
            [](FileItemPtr, QString, std::function<void(double)>) -> QCoro::Task<QiniuFileUploader::Outcome> {
                co_return QiniuFileUploader::Outcome{true, 200, {}};
            });
        state.ResumeTiming();
        q.restore();
        // The uploads advance on this thread's event loop, so it has to be pumped here; each call
        // handles events for at most 5 ms before the pending list is looked at again.
        while (!q.pendingItems().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    q.resetForTest();
    Session::setUserIdForTest({});
    AppPaths::overrideDataDir({});
}
BENCHMARK(BM_UploadQueueDrain)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);
