// Repeat tasks over a real-use file of 100,000 bills plus 200 tasks, one of them with 1,000 bills
// of its own: the list's local read to its painted cards, a save whose answer brings 1,000 bills
// until the form has closed, and the task's page to its painted bill rows.
#include "bean/bill.h"
#include "bean/repeat_task.h"
#include "bean/user.h"
#include "bench_app.h"
#include "bench_data_folder.h"
#include "bench_memory.h"
#include "bench_real_bills.h"
#include "bench_requests.h"
#include "core/account_manager.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/repeat_task_dao.h"
#include "ui/base/navigator.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"
#include "utils/app_paths.h"
#include "utils/core_ports.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace repeat_task_bench {

constexpr int kBills = 100'000;
constexpr int kTasks = 200;
constexpr int kPackBills = 1'000;
constexpr qint64 kPackId = 700'001;
const QString kUser = QStringLiteral("u1");

RepeatTask taskOf(int i) {
    static const char* kinds[] = {"day", "week", "month", "year", "bystep"};
    static const QStringList values[] = {{}, {"1", "3"}, {"1", "15", "32"}, {"3-15", "12-1"}, {"15"}};
    RepeatTask t;
    t.id = 2000 + i;
    t.userid = kUser;
    t.createtime = 1'700'000'000 + i;
    t.type = i % 7 == 0 ? 2 : 0;
    t.status = i % 9 == 0 ? 0 : 1;
    t.count = i;
    t.packid = i == 0 ? kPackId : 600'000 + i;
    RepeatTaskData d;
    d.start = QStringLiteral("2024-01-01");
    d.repeat = RepeatConfig{QString::fromLatin1(kinds[i % 5]), values[i % 5]};
    d.money = 100 + i;
    d.fee = i % 4 == 0 ? -5 : 0;
    d.remark = QStringLiteral("Task %1").arg(i);
    d.bookid = -1;
    d.cateid = 1 + i % 20;
    d.fromid = 1 + i % 10;
    d.time = QStringLiteral("9:0");
    t.data = d;
    return t;
}

void fill() {
    QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    for (int i = 0; i < kPackBills; ++i) {
        Bill& b = bills[i * 97];
        b.packId = kPackId;
        b.platform = 120;
    }
    BillDao().saveAll(bills);
    QList<RepeatTask> tasks;
    for (int i = 0; i < kTasks; ++i)
        tasks << taskOf(i);
    RepeatTaskDao().replaceAllOfUser(kUser, tasks);
}

void open() {
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // A fresh gate: the list shows its stored tasks and asks no server.
    gateStamp(gates::repeatTasks);
}

// A gzip stream of the text at the fastest level; empty when zlib fails.
std::string gzipFast(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, uLong(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done ? out : std::string();
}

// A loopback server that answers every call with the body set last, as fast as it can: what
// the save takes is then the client's own work (request, reading the answer, storing, closing).
// As the stand-in, it answers plain unless the request takes gzip, then gzipped at the fastest
// level (packed when the body is set, outside the case), never in the library's own choice.
class CannedServer {
public:
    CannedServer() {
        _http.set_keep_alive_max_count(1);
        _http.Post(R"(/(.*))",
                   [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                       reader([](const char*, size_t) { return true; });
                       std::string accepts = req.get_header_value("Accept-Encoding");
                       for (char& c : accepts)
                           c = char(std::tolower(static_cast<unsigned char>(c)));
                       const bool gzip = accepts.find("gzip") != std::string::npos;
                       {
                           std::lock_guard lock(_mutex);
                           res.set_content(_body, "application/json");
                           if (gzip && !_packed.empty()) {
                               res.body = _packed;
                               res.set_header("Content-Encoding", "gzip");
                           }
                       }
                       // The library compresses whatever the request accepts: it accepts nothing more.
                       const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
                       ++_answers;
                       if (gzip) ++_gzipped;
                   });
        _port = _http.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _http.listen_after_bind(); });
        while (!_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
        _http.stop();
        _thread.join();
    }
    void setBody(std::string body) {
        std::string packed = body.size() >= 1024 ? gzipFast(body) : std::string();
        std::lock_guard lock(_mutex);
        _body = std::move(body);
        _packed = std::move(packed);
    }
    int answers() const { return _answers; }
    int gzipped() const { return _gzipped; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_port); }

private:
    httplib::Server _http;
    std::thread _thread;
    std::mutex _mutex;
    std::string _body, _packed;
    std::atomic<int> _answers = 0, _gzipped = 0;
    int _port = 0;
};

// The submit answer of the n-th save: its task and the 1,000 bills of its days so far, with ids
// no earlier save used.
std::string saveAnswer(int n) {
    RepeatTask task = taskOf(kTasks + n);
    task.id = 90'000 + n;
    const qint64 packId = 95'000'000 + n;
    task.packid = packId;
    task.count = kPackBills;
    const QDate first = QDate(2024, 1, 1);
    Json bills = Json::array();
    for (int i = 0; i < kPackBills; ++i) {
        Bill b;
        b.id = 3'000'000'000LL + qint64(n) * kPackBills + i;
        b.userid = kUser;
        b.time = first.addDays(i).startOfDay().addSecs(9 * 3600).toSecsSinceEpoch();
        b.createtime = b.updatetime = b.time;
        b.status = Bill::Synced;
        b.type = Bill::Spend;
        b.money = 12;
        b.cateid = 1;
        b.assetid = 1;
        b.packId = packId;
        b.platform = 120;
        bills.push_back(b.toJson());
    }
    return Json{{"ec", 200}, {"em", ""}, {"data", Json{{"task", task.toJson()}, {"bills", bills}}}}.dump();
}

// A new task's form as the user leaves it before Save: daily from 1 January 2024, a spend of 12.
void fillForm(RepeatTaskSubmitPresenter::Form& f) {
    f.start = QStringLiteral("2024-01-01");
    f.rule = RepeatConfig{QStringLiteral("day"), {}};
    Book book;
    book.bookid = -1;
    book.name = QStringLiteral("Daily");
    f.book = book;
    f.type = 0;
    Category c(QStringLiteral("Food"), 0);
    c.id = 1;
    c.bookId = -1;
    f.category = std::make_shared<const Category>(c);
    Asset bank;
    bank.id = 1;
    bank.name = QStringLiteral("Bank");
    f.source = bank;
    f.total = 12;
    f.time = QStringLiteral("09:00");
}

} // namespace repeat_task_bench

// The list page's local read of 200 tasks, their cards built, laid out and painted (the refresh
// the list makes on the event). The page's own 250 ms pause before its first read is not part
// of the case.
static void BM_RepeatTaskListLocalToPaintedCards(benchmark::State& state) {
    repeat_task_bench::open();
    bench_memory::CasePeak peak(state);
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new RepeatTaskListPage;
    l->addWidget(page);
    w.resize(int(state.range(0)), int(state.range(1)));
    w.show();
    while (page->cardCount() != repeat_task_bench::kTasks)
        QCoreApplication::processEvents();
    for (auto _ : state) {
        page->presenter()->sort(0, false);
        benchmark::DoNotOptimize(w.grab());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cards"] = double(page->cardCount());
}

// A fresh page of the task with 1,000 bills, shown with its rows painted.
static void BM_RepeatTaskDetailToPaintedRows(benchmark::State& state) {
    repeat_task_bench::open();
    bench_memory::CasePeak peak(state);
    const RepeatTask task = repeat_task_bench::taskOf(0);
    int rows = 0;
    for (auto _ : state) {
        RepeatTaskDetailPage page(task);
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        benchmark::DoNotOptimize(page.grab());
        rows = page.billsView()->billCount();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["bills"] = rows;
}

// Save of a new task on the form, the answer bringing the task and 1,000 bills: the request, the
// answer read, task and bills stored beside the 100,000, the events sent and the form closed.
// The answers come from a loopback server that answers at once, so the server's own work is
// not part of the case.
static void BM_RepeatTaskSaveStores1000BillsAndCloses(benchmark::State& state) {
    using namespace repeat_task_bench;
    open();
    CannedServer server;
    bench_requests::pointRequestsAt(server.base());
    Navigator nav(new QWidget);
    nav.resize(int(state.range(0)), int(state.range(1)));
    nav.show();
    int n = 0;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        server.setBody(saveAnswer(++n));
        QPointer<RepeatTaskSubmitPage> page = new RepeatTaskSubmitPage;
        fillForm(page->presenter().form);
        nav.push(page);
        bench_data_folder::spinUntil([&page] { return page && page->isVisible(); });
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->save();
        QElapsedTimer waited;
        waited.start();
        bench_data_folder::spinUntil([&] { return !page || nav.routeOf(page) < 0 || waited.elapsed() > 10'000; });
        state.PauseTiming();
        if (page && nav.routeOf(page) >= 0) {
            state.SkipWithError("the form did not close after its save");
            state.ResumeTiming();
            break;
        }
        stored = int(BillDao().listByPackId(kUser, 95'000'000 + n).size());
        bench_data_folder::spinUntil([&page] { return !page; });
        state.ResumeTiming();
    }
    state.counters["bills"] = stored;
    state.counters["answers"] = server.answers();
    state.counters["gzipped"] = server.gzipped();
}

BENCHMARK(BM_RepeatTaskListLocalToPaintedCards)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatTaskSaveStores1000BillsAndCloses)
    ->Args({1200, 700})
    ->Args({390, 800})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatTaskDetailToPaintedRows)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
