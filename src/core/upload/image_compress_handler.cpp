/*
 * Re-encodes picture bytes as JPEG and decodes files to QImage at a wanted size. compressBytes
 * first tries to stream rows straight from libjpeg's decoder to its encoder, then falls back to
 * decode followed by encodeJpeg, and hands back its input when neither yields a JPEG. HEIF bytes
 * are recognised by their header and decoded by a library bound at run time; the rest of the
 * decoding goes through QImageReader. The worker variants run the same synchronous methods on the
 * global thread pool and pass the result on through a future.
 */
#include "core/upload/image_compress_handler.h"

#include "core/upload/file_upload_log.h"
#include "utils/clock.h"
#include "utils/image_reading.h"
#include "utils/lazy_library.h"
#include "utils/log_categories.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <QtGui/QColorSpace>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <jpeglib.h>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <thread>
#include <vector>

namespace image_compress_handler_impl {

// libheif and its codecs (tens of megabytes) are loaded at the first HEIC picture, never at start.
struct HeifLibrary {
    // Taking each type from the libheif header keeps the pointer signatures in step with the
    // declarations compiled against. They may be called only when loaded is true.
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    bool loaded = false;
};

// The local static is initialised once even when several pool threads meet their first HEIC
// picture together. A failed load is remembered too, so it is not tried again while the process
// runs.
const HeifLibrary& heifLibrary() {
    static const HeifLibrary library = [] {
        HeifLibrary l;
        // The top byte of the numeric version is the major version: 0x01110000 >> 24 is 1, which
        // gives libheif.so.1. This asks for the same major version as the headers used for the
        // signatures.
        const QByteArray soname = "libheif.so." + QByteArray::number(LIBHEIF_NUMERIC_VERSION >> 24);
        void* lib = lazy_library::open(soname.constData(), "HEIC pictures");
        using lazy_library::bind;
        // The chain stops at the first symbol that cannot be bound and leaves the later pointers
        // null, so one missing function makes the whole library count as not loaded.
        l.loaded = bind(lib, "heif_context_alloc", l.contextAlloc) && bind(lib, "heif_context_free", l.contextFree) &&
                   bind(lib, "heif_context_read_from_memory_without_copy", l.readFromMemory) &&
                   bind(lib, "heif_context_get_primary_image_handle", l.primaryHandle) &&
                   bind(lib, "heif_decode_image", l.decodeImage) && bind(lib, "heif_image_get_width", l.imageWidth) &&
                   bind(lib, "heif_image_get_height", l.imageHeight) &&
                   bind(lib, "heif_image_get_plane_readonly", l.planeReadonly) &&
                   bind(lib, "heif_image_release", l.imageRelease) &&
                   bind(lib, "heif_image_handle_release", l.handleRelease);
        return l;
    }();
    return library;
}

// Gives a null image when the library is not there or any decoding step fails; callers test
// isNull().
QImage decodeHeif(const QByteArray& bytes) {
    const HeifLibrary& heif = heifLibrary();
    if (!heif.loaded) return {};
    heif_context* ctx = heif.contextAlloc();
    QImage out;
    heif_image_handle* handle = nullptr;
    heif_image* img = nullptr;
    // The context reads directly from the memory of bytes without a copy, so bytes has to stay
    // alive and unchanged until contextFree below.
    if (heif.readFromMemory(ctx, bytes.constData(), size_t(bytes.size()), nullptr).code == heif_error_Ok &&
        heif.primaryHandle(ctx, &handle).code == heif_error_Ok &&
        heif.decodeImage(handle, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code ==
            heif_error_Ok) {
        const int w = heif.imageWidth(img, heif_channel_interleaved);
        const int h = heif.imageHeight(img, heif_channel_interleaved);
        int stride = 0;
        const uint8_t* data = heif.planeReadonly(img, heif_channel_interleaved, &stride);
        // This QImage constructor merely wraps libheif's plane, which goes away with imageRelease,
        // so copy() must come first. The stride is passed because rows may be padded beyond w * 4
        // bytes.
        if (data && w > 0 && h > 0) out = QImage(data, w, h, stride, QImage::Format_RGBA8888).copy();
    }
    // Reached on failure as well: a step that did not run leaves its pointer null, and only what
    // was obtained is released, with the context last.
    if (img) heif.imageRelease(img);
    if (handle) heif.handleRelease(handle);
    heif.contextFree(ctx);
    return out;
}

// ---- JPEG to JPEG without a whole picture in memory

// libjpeg reports a fatal error by jumping back to where the work began.
struct JpegError {
    // Must stay the first member: libjpeg knows only the address of mgr, and jpegErrorExit casts
    // it back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return. The value 1 makes the matching setjmp return
// nonzero and so enter its clean-up branch.
[[noreturn]] void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Replaces libjpeg's default, which prints its messages to stderr.
void jpegQuiet(j_common_ptr) {}

// Only fills in the handlers. The caller still has to point the codec's err at mgr and call setjmp
// on jump before the first libjpeg call that can fail.
void jpegErrors(JpegError& err) {
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegQuiet;
}

// Where the encoder takes its rows from.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Points out at the n rows from y; false when they will never come.
    virtual bool rows(int y, int n, JSAMPROW* out) = 0;
    // Called once the encoder has taken n rows; from then on the source may overwrite the memory
    // behind the pointers it gave out.
    virtual void used(int n) { (void)n; }
    // Called by the encoder when libjpeg fails, so that a producer waiting for room does not wait
    // forever.
    virtual void fail() {}
};

// Decoded rows handed from the decoder to the encoder through a ring of rows.
class RowRing : public RowSource {
public:
    // Eight batches of the 16 rows that both sides work in. For a picture 4000 pixels wide the
    // ring takes 4000 * 3 * 128 bytes, about 1.5 MB, against 36 MB for all 3000 rows.
    static constexpr int kRows = 128;
    explicit RowRing(size_t rowBytes) : _rowBytes(rowBytes), _data(rowBytes * kRows) {}

    // Rows must be asked for in order, with y equal to the number already consumed: the wait
    // counts unconsumed rows and does not look at y.
    bool rows(int y, int n, JSAMPROW* out) override {
        if (!waitForRows(n)) return false;
        for (int i = 0; i < n; ++i)
            out[i] = row(y + i);
        return true;
    }
    void used(int n) override { consumed(n); }

    // Maps a picture row to its slot: row 130 lies in slot 2. No lock is needed, because the
    // producer writes only rows not yet announced by produced() and the consumer reads only
    // announced rows not yet given back by consumed().
    JSAMPROW row(int index) { return _data.data() + size_t(index % kRows) * _rowBytes; }
    // The producer: waits for room for n more rows; false once the consumer gave up.
    bool waitForRoom(int n) {
        // With 128 rows produced and none consumed, a request for 16 waits, since 144 exceeds
        // kRows, until 16 rows are given back. A request for more than kRows could never be met.
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _failed || _produced - _consumed + n <= kRows; });
        return !_failed;
    }
    void produced(int n) {
        {
            std::lock_guard lock(_mutex);
            _produced += n;
        }
        _changed.notify_all();
    }
    // The consumer: waits for n decoded rows; false once the producer gave up.
    bool waitForRows(int n) {
        std::unique_lock lock(_mutex);
        // A failure wins even when enough rows are ready, so the encoder stops at once instead of
        // finishing a picture that will be thrown away.
        _changed.wait(lock, [&] { return _failed || _produced - _consumed >= n; });
        return !_failed;
    }
    void consumed(int n) {
        {
            std::lock_guard lock(_mutex);
            _consumed += n;
        }
        _changed.notify_all();
    }
    // Either side may call it, more than once. The flag is never cleared, and it ends both waits,
    // which is what lets the decoder's thread join the encoder.
    void fail() override {
        {
            std::lock_guard lock(_mutex);
            _failed = true;
        }
        _changed.notify_all();
    }

private:
    size_t _rowBytes;
    std::vector<JOCTET> _data;
    std::mutex _mutex;
    std::condition_variable _changed;
    // Running totals that are not wrapped at kRows; their difference is the number of filled
    // slots. Both, and _failed, are guarded by _mutex.
    int _produced = 0, _consumed = 0;
    bool _failed = false;
};

// A large block for a whole decoded picture. On Linux it asks for huge pages: a 12 MP picture in
// 4 KiB pages is some 9000 page faults, a cost that showed as a quarter of its decoding.
class PictureBuffer {
public:
    explicit PictureBuffer(size_t bytes) {
#if defined(__linux__)
        constexpr size_t kHuge = size_t(2) << 20;
        // Rounds up to whole 2 MiB pages: 4000 x 3000 RGB is 36000000 bytes, which becomes 18
        // pages or 37748736 bytes. munmap needs this same length later.
        _mapped = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = mmap(nullptr, _mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            // Only a hint, so its result is ignored: the block works with ordinary pages too.
            madvise(p, _mapped, MADV_HUGEPAGE);
            _data = static_cast<JOCTET*>(p);
            return;
        }
        // Zero tells the destructor that the block comes from new[] and has to be freed with
        // delete[] rather than munmap.
        _mapped = 0;
#endif
        _data = new JOCTET[bytes];
    }
    ~PictureBuffer() {
#if defined(__linux__)
        if (_mapped) {
            munmap(_data, _mapped);
            return;
        }
#endif
        delete[] _data;
    }
    // The block has a single owner; a copy would free it a second time.
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;
    JOCTET* data() const { return _data; }

private:
    size_t _mapped = 0;
    JOCTET* _data = nullptr;
};

// The rows of a whole decoded picture (RGB, w x h) as they are shown after an EXIF turn: mirrored
// and flipped first, then turned a quarter clockwise, as QImageReader turns a picture.
class TurnedRows : public RowSource {
public:
    // Keeps only a pointer, so the decoded picture must outlive this object. _band is declared
    // last because its size comes from width(), which reads _turn, _w and _h. It holds 16 output
    // rows, the most that one call of rows() may ask for.
    TurnedRows(const JOCTET* data, int w, int h, QImageIOHandler::Transformations t)
        : _data(data), _w(w), _h(h), _mirror(t & QImageIOHandler::TransformationMirror),
          _flip(t & QImageIOHandler::TransformationFlip), _turn(t & QImageIOHandler::TransformationRotate90),
          _band(size_t(width()) * 3 * 16) {}
    // The size as shown: a quarter turn swaps the sides, so a 4000 x 3000 picture becomes 3000 x
    // 4000.
    int width() const { return _turn ? _h : _w; }
    int height() const { return _turn ? _w : _h; }

    bool rows(int y, int n, JSAMPROW* out) override {
        const int w = width();
        for (int i = 0; i < n; ++i)
            out[i] = _band.data() + size_t(i) * size_t(w) * 3;
        // Columns form the outer loop because in a turned picture one output column is one source
        // row: the inner loop then reads neighbouring pixels instead of jumping a full row each
        // time.
        for (int x = 0; x < w; ++x) {
            for (int i = 0; i < n; ++i) {
                int sx = x, sy = y + i;
                // Goes backwards from the shown pixel to the source, so the turn is undone before
                // mirror and flip. For a source 4 wide and 3 high, shown pixel (0, 0) comes from
                // (0, 2): the bottom left corner moves to the top left, a clockwise quarter.
                if (_turn) {
                    sx = y + i;
                    sy = _h - 1 - x;
                }
                if (_mirror) sx = _w - 1 - sx;
                if (_flip) sy = _h - 1 - sy;
                memcpy(out[i] + size_t(x) * 3, _data + (size_t(sy) * size_t(_w) + size_t(sx)) * 3, 3);
            }
        }
        return true;
    }

private:
    const JOCTET* _data;
    int _w, _h;
    bool _mirror, _flip, _turn;
    std::vector<JOCTET> _band;
};

// What the encoder writes besides the rows, the way QImageWriter writes it for the picture
// QImageReader makes of the source: its density and its colour profile.
struct JpegOutput {
    int width = 0, height = 0, quality = 0;
    // The JFIF unit of the densities: 1 is dots per inch, 2 is dots per centimetre.
    UINT8 densityUnit = 1;
    UINT16 xDensity = 96, yDensity = 96;
    QByteArray icc;
};

JpegOutput outputLike(const jpeg_decompress_struct& in, const QByteArray& icc, int quality) {
    // The density takes a detour through a QImage because that stores whole dots per metre; the
    // same rounding then applies as on the QImageReader path. A source without a unit leaves the
    // QImage default.
    QImage probe(1, 1, QImage::Format_RGB888);
    if (in.density_unit == 1) {
        probe.setDotsPerMeterX(int(100. * in.X_density / 2.54));
        probe.setDotsPerMeterY(int(100. * in.Y_density / 2.54));
    } else if (in.density_unit == 2) {
        probe.setDotsPerMeterX(int(100. * in.X_density));
        probe.setDotsPerMeterY(int(100. * in.Y_density));
    }
    JpegOutput out;
    // The output size is set by jpeg_start_decompress, so this function has to be called after it.
    out.width = int(in.output_width);
    out.height = int(in.output_height);
    out.quality = quality;
    const double inchX = probe.dotsPerMeterX() * 2.54 / 100.;
    const double diffInch = std::abs(inchX - qRound(inchX));
    const double diffCm = std::abs(probe.dotsPerMeterX() / 100. - qRound(probe.dotsPerMeterX() / 100.)) * 2.54;
    // Picks the unit in which the density is closer to a whole number. 72 dpi is stored as 2834
    // per metre, which is 71.98 per inch, off by 0.02, but 28.34 per centimetre, off by 0.86 after
    // scaling; so 72 per inch is written. 28 per centimetre gives 2800 and stays in centimetres.
    if (diffInch < diffCm) {
        out.densityUnit = 1;
        out.xDensity = UINT16(qRound(inchX));
        out.yDensity = UINT16(qRound(probe.dotsPerMeterY() * 2.54 / 100.));
    } else {
        out.densityUnit = 2;
        out.xDensity = UINT16((probe.dotsPerMeterX() + 50) / 100);
        out.yDensity = UINT16((probe.dotsPerMeterY() + 50) / 100);
    }
    if (!icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(icc);
        // A profile that QColorSpace cannot use is left out, and the picture is written without
        // one.
        if (space.isValid()) out.icc = space.iccProfile();
    }
    return out;
}

// The colour profile in APP2 markers of at most 65000 bytes, as QImageWriter splits it.
void writeIccMarkers(jpeg_compress_struct& c, const QByteArray& icc) {
    if (icc.isEmpty()) return;
    const QByteArray signature("ICC_PROFILE", 12);
    // Each marker holds the 12 signature bytes (the text and its ending zero), two counting bytes
    // and up to 64986 bytes of profile, 65000 together. A profile of 100000 bytes takes two
    // markers, with 64986 and 35014 bytes.
    const qsizetype chunk = 65000 - 2 - signature.size();
    const qsizetype count = (icc.size() + chunk - 1) / chunk;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray marker = signature;
        // Parts are numbered from 1, followed by their total, so that a reader can put the profile
        // together again.
        marker.append(char(i + 1));
        marker.append(char(count));
        marker.append(icc.mid(i * chunk, chunk));
        jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(marker.constData()),
                          unsigned(marker.size()));
    }
}

// Encodes the rows of a source as they come; empty when the encoder fails or the source gives up.
QByteArray encodeRows(RowSource& source, const JpegOutput& o) {
    jpeg_compress_struct c{};
    JpegError err;
    jpegErrors(err);
    c.err = &err.mgr;
    unsigned char* buffer = nullptr;
    // jpeg_mem_dest lets libjpeg allocate the output with malloc, so every way out of this
    // function releases it with free.
    unsigned long size = 0;
    QByteArray out;
    // A libjpeg error in the encoder lands here. source.fail() matters when the rows come from
    // another thread, which may be waiting for room in the ring.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        free(buffer);
        source.fail();
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(o.width);
    c.image_height = JDIMENSION(o.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Has to stand between the two groups: it derives its settings from in_color_space, and it
    // resets the density fields that are set after it.
    jpeg_set_defaults(&c);
    c.density_unit = o.densityUnit;
    c.X_density = o.xDensity;
    c.Y_density = o.yDensity;
    jpeg_set_quality(&c, o.quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Extra markers are accepted only after jpeg_start_compress and before the first row.
    writeIccMarkers(c, o.icc);
    JSAMPROW rows[16];
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        const int n = std::min<int>(16, o.height - y);
        // No fail() here, unlike in the error branch: the source itself has said that no more rows
        // will come.
        if (!source.rows(y, n, rows)) {
            jpeg_destroy_compress(&c);
            free(buffer);
            return {};
        }
        // The encoder may take fewer rows than offered. The next round starts from next_scanline,
        // and used() reports just the rows taken, so both counts stay in step.
        const int written = int(jpeg_write_scanlines(&c, rows, JDIMENSION(n)));
        source.used(written);
    }
    jpeg_finish_compress(&c);
    out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}

// A JPEG re-encoded upright at its size, RGB rows going straight from libjpeg's decoder to its
// encoder: the same bytes as decoding it whole with QImageReader (EXIF turn applied) and writing
// that with QImageWriter. A picture that needs no turning is encoded beside its decoding, row by
// row. None where that path must do it: grey or CMYK pixels, comments, a picture larger than
// QImageReader allows, or any decoding error.
std::optional<QByteArray> transcodeJpeg(const QByteArray& bytes, int quality) {
    // A JPEG starts with FF D8; other formats are left to the caller's general path.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8) return std::nullopt;
    QImageIOHandler::Transformations turn;
    {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        // Qt reads the EXIF turn itself, so this path and the QImageReader path agree on it. No
        // pixels are decoded here.
        QImageReader header(&buf, "jpeg");
        turn = header.transformation();
    }
    jpeg_decompress_struct d{};
    JpegError err;
    jpegErrors(err);
    d.err = &err.mgr;
    // Everything the jump back can meet is made before it; what it reads is volatile.
    QByteArray icc, encoded;
    JpegOutput out;
    std::unique_ptr<PictureBuffer> whole;
    // Raw pointers, so that the pointers themselves can be volatile and the error branch sees
    // their current values. In return they are deleted by hand and set to null afterwards.
    RowRing* volatile ring = nullptr;
    std::thread* volatile encoder = nullptr;
    if (setjmp(err.jump)) {
        // The order matters: the encoder may be waiting for rows, so the ring must fail before the
        // join, and the ring may be deleted only after the thread that uses it has ended.
        if (ring) ring->fail();
        if (encoder) {
            encoder->join();
            delete encoder;
        }
        delete ring;
        jpeg_destroy_decompress(&d);
        return std::nullopt;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    // Markers are kept only when asked for before jpeg_read_header. Comments are kept just to
    // detect them, APP2 for the colour profile.
    jpeg_save_markers(&d, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&d, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d, TRUE);
    bool plain = d.num_components == 3 && (d.jpeg_color_space == JCS_YCbCr || d.jpeg_color_space == JCS_RGB);
    for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next)
        plain = plain && m->marker != JPEG_COM;
    // Qt counts its limit in megabytes, with zero for no limit, and this check takes 4 bytes per
    // pixel. A limit of 256 thus allows 67108864 pixels.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (!plain || (limit > 0 && qint64(d.image_width) * d.image_height * 4 > limit)) {
        jpeg_destroy_decompress(&d);
        return std::nullopt;
    }
    JOCTET* iccData = nullptr;
    unsigned iccSize = 0;
    // The profile arrives in a malloc block, hence the copy into icc and the free.
    if (jpeg_read_icc_profile(&d, &iccData, &iccSize)) {
        icc = QByteArray(reinterpret_cast<const char*>(iccData), qsizetype(iccSize));
        free(iccData);
    }
    // Must be set after the header is read, which chooses a default, and before
    // jpeg_start_decompress, which fixes the conversion.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out = outputLike(d, icc, quality);
    if (turn != QImageIOHandler::TransformationNone) {
        // A turned row needs every decoded row: decode it all, then encode the turned rows.
        const size_t rowBytes = size_t(d.output_width) * 3;
        whole = std::make_unique<PictureBuffer>(rowBytes * d.output_height);
        JSAMPROW rows[16];
        while (d.output_scanline < d.output_height) {
            const int n = std::min<int>(16, int(d.output_height - d.output_scanline));
            for (int i = 0; i < n; ++i)
                rows[i] = whole->data() + rowBytes * (d.output_scanline + JDIMENSION(i));
            jpeg_read_scanlines(&d, rows, JDIMENSION(n));
        }
        jpeg_finish_decompress(&d);
        TurnedRows turned(whole->data(), int(d.output_width), int(d.output_height), turn);
        // Releases the decoder's memory before encoding begins. encodeRows has its own JpegError,
        // so its failure comes back as an empty result and does not jump to the branch above.
        jpeg_destroy_decompress(&d);
        out.width = turned.width();
        out.height = turned.height();
        encoded = encodeRows(turned, out);
        if (encoded.isEmpty()) return std::nullopt;
        return encoded;
    }
    ring = new RowRing(size_t(d.output_width) * 3);
    RowRing* shared = ring;
    // The thread reads out and writes encoded, so this thread must touch neither before the join.
    // The plain pointer shared spares the lambda the volatile variable.
    encoder = new std::thread([shared, &out, &encoded] { encoded = encodeRows(*shared, out); });
    JSAMPROW rows[16];
    while (d.output_scanline < d.output_height) {
        const int y = int(d.output_scanline);
        const int n = std::min<int>(16, int(d.output_height) - y);
        // False means that the encoder failed. Leaving the loop early keeps output_scanline below
        // the height, which is how complete turns false.
        if (!ring->waitForRoom(n)) break;
        for (int i = 0; i < n; ++i)
            rows[i] = ring->row(y + i);
        int got = 0;
        // One call may return fewer rows than asked for, so it repeats until the batch is full;
        // only then is the batch announced to the encoder.
        while (got < n)
            got += int(jpeg_read_scanlines(&d, rows + got, JDIMENSION(n - got)));
        ring->produced(n);
    }
    const bool complete = d.output_scanline >= d.output_height;
    // Without this an encoder still waiting for rows would block the join.
    if (!complete) ring->fail();
    encoder->join();
    delete encoder;
    // jpeg_finish_decompress below can still jump to the error branch; a pointer left set would be
    // joined and deleted a second time there.
    encoder = nullptr;
    delete ring;
    ring = nullptr;
    // Skipped after an early end, because libjpeg treats finishing before all rows are read as an
    // error.
    if (complete) jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    if (!complete || encoded.isEmpty()) return std::nullopt;
    return encoded;
}

// The file upright at the size fit gives for its upright size.
QImage readUpright(const QString& path, const std::function<QSize(QSize)>& fit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (ImageCompressHandler::isHeif(bytes)) {
        const QImage img = decodeHeif(bytes);
        if (img.isNull()) return img;
        // libheif applies the file's own rotation while decoding, so fit already gets the upright
        // size. The picture is decoded whole and scaled afterwards.
        const QSize target = fit(img.size());
        return target == img.size() ? img : img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    image_reading::scaleUpright(reader, fit);
    return reader.read();
}

} // namespace image_compress_handler_impl

bool ImageCompressHandler::isHeif(const QByteArray& bytes) {
    // The file type box has its length in bytes 0 to 3, the text ftyp in 4 to 7 and the main brand
    // in 8 to 11, hence the 12 bytes. Only the main brand is compared, not the list of compatible
    // ones.
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
    static const QByteArray brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    const QByteArray brand = bytes.mid(8, 4);
    for (const QByteArray& b : brands)
        if (brand == b) return true;
    return false;
}

bool ImageCompressHandler::isWebp(const QByteArray& bytes) {
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

// The content decides the decoder, not a file name. Empty or undecodable bytes give a null image.
QImage ImageCompressHandler::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (isHeif(bytes)) return image_compress_handler_impl::decodeHeif(bytes);
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    return reader.read();
}

// Scales down only: 4000 x 3000 at width 1000 becomes 1000 x 750, while a narrower picture or a
// width of zero or less keeps its size. A side that would round to 0 becomes 1.
QImage ImageCompressHandler::decodeScaled(const QString& path, int width) {
    return image_compress_handler_impl::readUpright(path, [width](QSize shown) {
        if (width <= 0 || shown.width() <= width) return shown;
        const double k = double(width) / shown.width();
        return QSize(std::max(1, int(shown.width() * k)), std::max(1, int(shown.height() * k)));
    });
}

QImage ImageCompressHandler::decodeFitting(const QString& path, QSize box) {
    return image_compress_handler_impl::readUpright(path, [box](QSize shown) {
        // A picture that already fits, or an empty box, leaves the size alone. 4000 x 3000 in a
        // box of 1000 x 1000 gives 1000 x 750; expandedTo keeps very long, thin pictures at least
        // one pixel high and wide.
        if (box.isEmpty() || (shown.width() <= box.width() && shown.height() <= box.height())) return shown;
        return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    });
}

QByteArray ImageCompressHandler::encodeJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImage img = image;
    if (img.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white.
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        // The painter has to finish with flat before the image is shared with img.
        p.end();
        img = flat;
    }
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(quality);
    // An empty result is the sign of failure that compressBytes tests before using the JPEG.
    if (!writer.write(img)) return {};
    return out;
}

std::optional<QByteArray> ImageCompressHandler::compressImage(const QString& path, int minHeight, int minWidth,
                                                              FileUploadLog* uploadLog) {
    const qint64 start = Clock::nowMs();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll returns what it got before a read error, so without this check a cut-off picture
    // would be taken for the whole one. Nothing is returned only for a file that cannot be read;
    // an undecodable picture comes back as its own bytes.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    QByteArray out = compressBytes(bytes);
    if (uploadLog) {
        uploadLog->addStep(QStringLiteral("压缩图片完成，耗时 %1, 压缩参数 minWidth=%2 minHeight=%3 quality=70")
                               .arg(Clock::nowMs() - start)
                               .arg(minWidth)
                               .arg(minHeight));
    }
    return out;
}

// Non-empty input never gives an empty result. JPEG that transcodeJpeg declines goes through
// QImage; WebP, undecodable bytes and failed encodings come back unchanged.
QByteArray ImageCompressHandler::compressBytes(const QByteArray& bytes) {
    if (std::optional<QByteArray> jpeg = image_compress_handler_impl::transcodeJpeg(bytes, kUploadQuality))
        return std::move(*jpeg);
    if (!isWebp(bytes)) {
        const QImage img = decode(bytes);
        if (!img.isNull()) {
            const QByteArray jpeg = encodeJpeg(img, kUploadQuality);
            if (!jpeg.isEmpty()) return jpeg;
        }
    }
    return bytes;
}

QCoro::Task<QByteArray> ImageCompressHandler::compressBytesOnWorker(QByteArray bytes) {
    // QPromise can only be moved; the shared pointer makes the lambda copyable for the pool and
    // keeps the promise alive until the job ends.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes)] {
        // Starts as the input, so an exception still yields usable bytes, and the promise is
        // finished either way; otherwise the waiting coroutine would not resume.
        QByteArray r = bytes;
        try {
            r = compressBytes(bytes);
        } catch (const std::exception& e) {
            qCWarning(lcCore) << "compressing a picture failed:" << e.what();
        }
        promise->addResult(r);
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<std::optional<QByteArray>> ImageCompressHandler::compressImageOnWorker(QString path, int minHeight,
                                                                                   int minWidth) {
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, minHeight, minWidth] {
        std::optional<QByteArray> r;
        try {
            // Runs without an upload log, so the worker thread touches none. An exception gives
            // the same empty optional as an unreadable file.
            r = compressImage(path, minHeight, minWidth, nullptr);
        } catch (const std::exception& e) {
            qCWarning(lcCore) << "compressing" << path << "failed:" << e.what();
        }
        promise->addResult(r);
        promise->finish();
    });
    co_return co_await future;
}

void ImageCompressHandler::decodeOnWorker(QObject* receiver, const QString& path, QSize box,
                                          std::function<void(const QImage&)> done) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, box] {
        promise->addResult(decodeFitting(path, box));
        promise->finish();
    });
    // The worker job captures neither receiver nor done; both go only to the delivery step.
    image_reading::deliverTo(receiver, future, std::move(done));
}

void ImageCompressHandler::decodeOnWorker(QObject* receiver, const QString& path, int width,
                                          std::function<void(const QImage&)> done) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, width] {
        QImage img;
        // A width of zero or less asks for the full size. A file that cannot be opened leaves img
        // null, and that null image is delivered.
        if (width > 0) {
            img = decodeScaled(path, width);
        } else {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) img = decode(f.readAll());
        }
        promise->addResult(img);
        promise->finish();
    });
    image_reading::deliverTo(receiver, future, std::move(done));
}

// The centred part of src that fills box without distortion. For src 400 x 300 and box 100 x 100
// the scale is max(0.25, 0.333), so 300 x 300 is shown from x = 50, y = 0. An empty size on either
// side gives an empty rectangle.
QRectF ImageCompressHandler::coverSource(const QSizeF& src, const QSizeF& box) {
    if (src.isEmpty() || box.isEmpty()) return {};
    const double s = std::max(box.width() / src.width(), box.height() / src.height());
    const QSizeF shown(box.width() / s, box.height() / s);
    return {(src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(), shown.height()};
}

QByteArray ImageCompressHandler::compressImageData(const QByteArray& bytes, int minHeight, int minWidth) {
    const qint64 start = Clock::nowMs();
    QImage img = decode(bytes);
    // Unlike compressBytes, undecodable input gives an empty result here and not the input itself.
    if (img.isNull()) return {};
    if (img.width() > 0 && img.height() > 0 && minWidth > 0 && minHeight > 0) {
        // The smallest size of the ratio that still covers minWidth by minHeight; never upscaled
        // past it, and a smaller picture is brought up to it.
        const double s = std::max(double(minWidth) / img.width(), double(minHeight) / img.height());
        // Skips resampling when the size already matches. Otherwise 4000 x 3000 with both minimums
        // 1080 has s = 0.36 and becomes 1440 x 1080. Taking off 1e-6 before rounding up keeps a
        // result such as 1080.0000000001 from becoming 1081.
        if (std::abs(s - 1.0) > 1e-9) {
            const QSize target(std::max(minWidth, int(std::ceil(img.width() * s - 1e-6))),
                               std::max(minHeight, int(std::ceil(img.height() * s - 1e-6))));
            img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    const QByteArray out = encodeJpeg(img, kCropQuality);
    qCInfo(lcCore).noquote() << QStringLiteral(
                                    "压缩图片完成，耗时 %1, 压缩参数 format=jpeg minWidth=%2 minHeight=%3 quality=70")
                                    .arg(Clock::nowMs() - start)
                                    .arg(minWidth)
                                    .arg(minHeight);
    return out;
}

QString ImageCompressHandler::getImageSize(const QByteArray& bytes) { return getImageSize(bytes.size()); }

QString ImageCompressHandler::getImageSize(qint64 length) {
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    if (length <= 0) return QStringLiteral("0.00 B");
    // The power of 1024 picks the unit: for 1536 the quotient is about 1.06, so i is 1 and the
    // text is 1.50 KB. Zero and negative lengths returned earlier, as they have no logarithm.
    int i = int(std::floor(std::log(double(length)) / std::log(1024.0)));
    // Lengths of 1024 TB and more stay in TB instead of reading past the end of units.
    i = std::clamp(i, 0, 4);
    return QStringLiteral("%1 %2").arg(double(length) / std::pow(1024.0, i), 0, 'f', 2).arg(QLatin1String(units[i]));
}
