#include "ui/startup/backing_store_ahead.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QBackingStore>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <sys/mman.h>

namespace backing_store_ahead {

namespace backing_store_ahead_impl {

bool memoryBacked(QByteArrayView path) {
    return path.startsWith("/memfd:") || path.startsWith("/SYSV") || path.startsWith("/dev/shm/");
}

void sizeAndMap(QWidget* window) {
#ifdef MADV_POPULATE_WRITE
    QBackingStore* store = window->backingStore();
    if (!store) return;
    // The size the first paint asks for: the segment made here is the one it draws into.
    if (store->size() != window->size()) store->resize(window->size());
    const double ratio = window->devicePixelRatioF();
    const auto bytes = std::uint64_t(window->width() * ratio) * std::uint64_t(window->height() * ratio) * 4;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (bytes == 0 || !maps.open(QIODevice::ReadOnly)) return;
    // Populating allocates the pages and leaves what they hold as it is.
    if (const auto r = segmentFor(maps.readAll(), bytes))
        madvise(reinterpret_cast<void*>(r->begin), r->end - r->begin, MADV_POPULATE_WRITE);
#else
    (void)window;
#endif
}

// Qt makes the segment while it paints the first frame; sizing the store a moment earlier, at
// the expose that asks for that frame, adds no wait. Sized before the window is mapped, the
// segment's round trip would wait for the server to map the window first.
class FirstExpose : public QObject {
public:
    FirstExpose(QWidget* widget, QWindow* window) : QObject(window), _widget(widget) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed()) return false;
        watched->removeEventFilter(this);
        if (_widget) sizeAndMap(_widget);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> _widget;
};

} // namespace backing_store_ahead_impl

void mapAtFirstExpose(QWidget* window) {
    if (!window || !window->isWindow()) return;
    if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed())
        new backing_store_ahead_impl::FirstExpose(window, handle);
}

std::optional<Range> segmentFor(QByteArrayView maps, std::uint64_t imageBytes) {
    using namespace backing_store_ahead_impl;
    std::optional<Range> best;
    if (imageBytes == 0) return best;
    while (!maps.isEmpty()) {
        const qsizetype eol = maps.indexOf('\n');
        const QByteArrayView line = eol < 0 ? maps : maps.first(eol);
        maps = eol < 0 ? QByteArrayView() : maps.sliced(eol + 1);
        // begin-end perms offset device inode path
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space <= dash || line.size() < space + 5) continue;
        if (line.sliced(space + 1, 4) != QByteArrayView("rw-s")) continue;
        const qsizetype slash = line.indexOf('/', space);
        if (slash < 0 || !memoryBacked(line.sliced(slash))) continue;
        bool beginOk = false;
        bool endOk = false;
        const std::uint64_t begin = line.first(dash).toULongLong(&beginOk, 16);
        const std::uint64_t end = line.sliced(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
        if (!beginOk || !endOk || end <= begin) continue;
        const std::uint64_t size = end - begin;
        // A scaled window's rows and columns may round either way.
        if (size < imageBytes - imageBytes / 64 || size >= 2 * imageBytes) continue;
        if (!best || size < best->end - best->begin) best = Range{std::uintptr_t(begin), std::uintptr_t(end)};
    }
    return best;
}

} // namespace backing_store_ahead
