// The feedback screens against the in-process stand-in: the board's first painted page, a scroll
// frame of 400 cards, the rich-text pieces of a long text, a detail page's first rows and a
// scroll frame of 200 comments.
#include "core/network/http_client.h"
#include "pellora_client/pellora_client.h"
#include "ui/feedback/feedback_comment_delegate.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_detail_presenter.h"
#include "ui/feedback/feedback_item_delegate.h"
#include "ui/feedback/feedback_list_logic.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_list_presenter.h"
#include "ui/feedback/rich_text_links_logic.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/app_config.h"

#include "bench_app.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace feedback_bench {

using Json = nlohmann::ordered_json;
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "fedcba9876543210fedcba9876543210";

// Returns the bytes of a one-colour picture encoded in memory, with no file on disk. The hue must
// stay within 0 to 359; the callers use 0 to 200.
std::string png(int w, int h, int hue) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue, 120, 220));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

// The stand-in with 20 public records with pictures and one record of 20 comments with pictures.
struct World {
    std::unique_ptr<standin::StandinServer> server = std::make_unique<standin::StandinServer>();
    std::string thread;
    World() {
        benchApp();
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type >= QtCriticalMsg) fprintf(stderr, "%s\n", qPrintable(msg));
        });
        // The server must be started before its address is read, because the client's
        // configuration below is built from that address.
        server->start();
        const std::string base = server->baseUrl();
        AppConfig::overlayForTest(
            {{"pellora", {{"host", base.substr(0, base.size() - 1)}, {"api_key", kKey}, {"api_secret", kSecret}}}});
        SharedHttpClient::drop();
        // Held until the constructor ends, so the keys, files, records and comments all go in
        // under one lock. The helpers below are called with the mutex already held.
        std::lock_guard lock(server->store().mutex());
        standin::Store& s = server->store();
        standin::setPelloraKeys(s, kKey, kSecret);
        std::vector<std::string> files;
        // Six pictures of different shapes, from 120 x 200 down to 320 x 100 in height, so the
        // rows don't all hold the same picture size.
        for (int i = 0; i < 6; ++i)
            files.push_back("@BASE@" + standin::putPelloraFile(s, "p" + std::to_string(i) + ".png",
                                                               png(120 + 40 * i, 200 - 20 * i, 40 * i)));
        // Takes n pictures starting at index from and wraps round the six files: images(3, 5)
        // gives files 5, 0 and 1.
        auto images = [&](int n, int from) {
            Json a = Json::array();
            for (int k = 0; k < n; ++k)
                a.push_back(
                    {{"fileName", "p.png"}, {"fileUrl", files[(from + k) % files.size()]}, {"fileType", "IMG"}});
            return a;
        };
        // Records carry one to four pictures in turn, 50 in all. Each is one millisecond older
        // than the one before, so no two share a creation time.
        for (int i = 0; i < 20; ++i)
            standin::putFeedback(s, {{"content", "Record " + std::to_string(i) +
                                                     " with a link https://help.zelvo.invalid/x and #tag# text"},
                                     {"attachments", images(1 + i % 4, i)},
                                     {"createdMs", 1'780'000'000'000LL - i}});
        // Created later than the other records, and its id is kept for the detail page's case. It
        // has no pictures of its own; those are on its comments.
        thread = standin::putFeedback(s, {{"content", "A busy thread"}, {"createdMs", 1'790'000'000'000LL}});
        // The comments carry one to three pictures in turn, 39 in all, and every fifth one passes
        // true for the flag before them.
        for (int i = 0; i < 20; ++i)
            standin::commentOn(s, thread, Json{{"id", "u-" + std::to_string(i)}, {"username", "reader"}},
                               "Comment " + std::to_string(i) + " https://a.test/x", std::nullopt, i % 5 == 0,
                               images(1 + i % 3, i));
    }
};

World& world() {
    static World* w = new World();
    PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-bench", "Bench", std::nullopt});
    return *w;
}

pellora::Feedback card(int i) {
    pellora::Feedback f;
    f.id = QString::number(i);
    f.content = QStringLiteral("Feedback %1: the budget card https://help.zelvo.invalid/%1 and #预算# again").arg(i);
    f.author.id = QStringLiteral("u");
    f.author.username = QStringLiteral("Reader");
    f.commentCount = i % 4;
    f.type = pellora::FeedbackType::advice;
    f.createdAt = QDateTime::currentDateTimeUtc();
    return f;
}

// One frame of a scroll: the list moved by a screen's third, then painted.
template <class Model, class Delegate>
void scrollFrames(benchmark::State& state, Model& model, Delegate* delegate) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    l->setContentsMargins(0, 0, 0, 0);
    // The layout hands the view to the window, so it is destroyed with it on return. The model
    // belongs to the caller and must outlive this call.
    auto* view = new RefreshListView({.model = &model, .delegate = delegate});
    l->addWidget(view);
    w.resize(390, 800);
    w.show();
    // The pending show and layout events are handled first, so the scroll bar has its range before
    // the loop reads it.
    QCoreApplication::processEvents();
    QScrollBar* bar = view->listView()->verticalScrollBar();
    for (auto _ : state) {
        // Starts again at the top once a step would reach the end: with a maximum of 1000 the
        // values run 260, 520, 780, then 0. This keeps every run moving, however many there are,
        // as long as the list is longer than one step.
        int next = bar->value() + 260;
        if (next >= bar->maximum()) next = 0;
        bar->setValue(next);
        // Grabbing paints at once into a pixmap, so the cost of the delegate falls inside this run
        // instead of waiting for a later paint event.
        benchmark::DoNotOptimize(view->listView()->viewport()->grab());
    }
    state.counters["rows"] = model.rowCount();
}

void BM_FeedbackListFirstPage(benchmark::State& state) {
    world();
    int rows = 0;
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new FeedbackListPage;
        l->addWidget(page);
        w.resize(1200, 700);
        w.show();
        page->presenter()->start();
        // Events keep being handled during the wait, in slices of up to 5 ms, so the load can go
        // on in this thread. The further pass after it handles what the load left queued before
        // the picture is taken.
        while (!page->presenter()->loadedOnce(0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
        rows = page->presenter()->list(0).model->rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_FeedbackListScroll(benchmark::State& state) {
    benchApp();
    FeedbackListModel model;
    QList<pellora::Feedback> rows;
    for (int i = 0; i < 400; ++i)
        rows << card(i);
    model.reset(rows);
    // Passed to the delegate by pointer, so it must live longer than the window inside
    // scrollFrames; being a local here, it does.
    QWidget context;
    scrollFrames(state, model, new FeedbackItemDelegate(&context, &context));
}

void BM_RichTextPieces(benchmark::State& state) {
    // 1,000 characters holding 30 links.
    QString text;
    // Each round adds 29 characters, as the number is padded to two digits, which makes 870 after
    // 30 rounds. The filler then adds 65 pairs to reach exactly 1,000, so no link is cut by the
    // truncation.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("word word https://a.test/p%1 ").arg(i, 2, 10, QLatin1Char('0'));
    while (text.size() < 1000)
        text += QStringLiteral("x ");
    text.truncate(1000);
    // Counted once outside the timing, so the report shows whether all 30 links were found and the
    // timed work is the expected one.
    int links = 0;
    for (const auto& p : rich_text_links::pieces(text))
        links += p.match ? 1 : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rich_text_links::pieces(text));
    state.counters["links"] = links;
}

void BM_FeedbackDetailFirstRows(benchmark::State& state) {
    World& wd = world();
    // The record is fetched once, blocking, before the loop. The timed part is then the page's own
    // load and paint, not this request.
    const pellora::Feedback f =
        QCoro::waitFor(PelloraClient::instance().getFeedback(QString::fromStdString(wd.thread)));
    int rows = 0;
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new FeedbackDetailPage(std::nullopt, f);
        l->addWidget(page);
        w.resize(1200, 700);
        w.show();
        page->presenter()->start();
        while (!page->presenter()->loadedOnce())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
        rows = page->presenter()->model()->rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_CommentListScroll(benchmark::State& state) {
    benchApp();
    FeedbackCommentModel model;
    QList<pellora::Comment> rows;
    for (int i = 0; i < 200; ++i) {
        pellora::Comment c;
        c.id = QString::number(i);
        c.content = QStringLiteral("Comment %1 with a link https://a.test/%1 and words to wrap along the row").arg(i);
        // Seven authors take turns, and the reply counts go 0, 1, 2, so a third of the rows have
        // no replies.
        c.author.id = QStringLiteral("u%1").arg(i % 7);
        c.author.username = QStringLiteral("Reader");
        c.replyCount = i % 3;
        c.createdAt = QDateTime::currentDateTimeUtc();
        rows << c;
    }
    model.reset(rows);
    QWidget context;
    scrollFrames(state, model, new FeedbackCommentDelegate(&context, &context));
}

BENCHMARK(BM_FeedbackListFirstPage)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedbackListScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedbackDetailFirstRows)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentListScroll)->Unit(benchmark::kMillisecond);

} // namespace feedback_bench
