#pragma once

#include <QtCore/QByteArrayView>

#include <cstdint>
#include <optional>

class QWidget;

// A window's first paint writes every page of its backing store, which the X server shares with
// the program (an MIT-SHM segment): about 800 pages for a 1200 x 700 window. Faulted in one
// write at a time they cost about twice what one call to map them all costs.
namespace backing_store_ahead {

// At the window's first expose, before Qt paints: sizes the backing store to the window, which
// makes the segment the first paint then draws into, and maps the segment's pages writable in
// one call. Does nothing where the backing store is not a shared segment (no MIT-SHM, another
// platform) or the call is missing. For a window just shown, before the event loop delivers its
// first expose.
void mapAtFirstExpose(QWidget* window);

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};
// The mapping of /proc/self/maps text that can hold a backing store of `imageBytes`: writable,
// shared, backed by memory (memfd, System V or /dev/shm), that large (give or take the rounding
// of a scaled window's rows) and less than twice it; the smallest such one.
std::optional<Range> segmentFor(QByteArrayView maps, std::uint64_t imageBytes);

} // namespace backing_store_ahead
