/*
 * Feeds generated pictures to ImageCompressHandler and decodes what comes back to check size,
 * orientation and format. Most sources are pictures with a red left and a blue right half, so a
 * sample near each end tells which way up the result is. The helpers add what Qt's own writer is
 * not used for here: an EXIF orientation spliced into a JPEG, and HEIC through libheif. Files go
 * into a temporary directory, because compressImage() and the preview decoders take a path.
 */
#include "upload_fixture.h"

#include "core/upload/image_compress_handler.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtGui/QColorSpace>
#include <libheif/heif.h>

namespace image_compress_test_impl {

using namespace upload_fixture_impl;

// A JPEG of the picture with an EXIF orientation (6: "rotate 90° clockwise to show").
QByteArray jpegWithOrientation(const QImage& img, int orientation) {
    const QByteArray jpeg = encoded(img, "JPEG");
    // The lengths are given explicitly because the data holds zero bytes, at which a QByteArray
    // made from a plain C string would end.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                     // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0", 9); // orientation, SHORT, 1
    // The orientation is the low byte of a big-endian number whose high byte ends the line above.
    // Two filler bytes complete the entry: 9 + 1 + 2 = 12 bytes.
    tiff += QByteArray(1, char(orientation)) + QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4); // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 26 bytes of body give
    // 34.
    const int len = int(body.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(len >> 8)).append(char(len & 0xff)).append(body);
    // The segment goes right behind the two-byte start marker, ahead of everything the encoder
    // wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray jpegWithOrientation6(const QImage& img) { return jpegWithOrientation(img, 6); }

// The picture as HEIC through libheif's encoder; empty where no HEVC encoder is built in.
QByteArray heic(const QImage& src) {
    if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
    // Three bytes per pixel, matching the interleaved RGB plane the rows are copied into.
    const QImage img = src.convertToFormat(QImage::Format_RGB888);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_image* him = nullptr;
    QByteArray out;
    // The calls depend on each other, so the chain stops at the first failure. out then stays
    // empty, and the pointers not yet filled are still null for the cleanup below.
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code == heif_error_Ok &&
        heif_image_create(img.width(), img.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &him).code ==
            heif_error_Ok &&
        heif_image_add_plane(him, heif_channel_interleaved, img.width(), img.height(), 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* dst = heif_image_get_plane(him, heif_channel_interleaved, &stride);
        // Copied row by row, since both sides may pad their rows differently; only width × 3 bytes
        // of each carry pixels.
        for (int y = 0; y < img.height(); ++y)
            memcpy(dst + y * stride, img.constScanLine(y), size_t(img.width() * 3));
        heif_encoder_set_lossy_quality(enc, 80);
        if (heif_context_encode_image(ctx, him, enc, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer;
            writer.writer_api_version = 1;
            // libheif takes a plain C function pointer, so the lambda cannot capture anything; the
            // target array reaches it through userdata.
            writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
                static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
                return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
            };
            heif_context_write(ctx, &writer, &out);
        }
    }
    // Reached after success and failure alike, so each object is released only if it was created.
    if (him) heif_image_release(him);
    if (enc) heif_encoder_release(enc);
    heif_context_free(ctx);
    return out;
}

} // namespace image_compress_test_impl

using namespace image_compress_test_impl;

class ImageCompressTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each has an empty directory that is
    // removed with it.
    QTemporaryDir dir;
};

TEST_F(ImageCompressTest, APhoneOrientationIsAppliedBeforeTheUpload) {
    const QString path = writeFile(dir.path(), "phone.jpg", jpegWithOrientation6(halves(60, 40)));
    const auto out = ImageCompressHandler::compressImage(path);
    ASSERT_TRUE(out);
    const QImage img = QImage::fromData(*out);
    // Asserted, not just expected, because the pixel reads below would fall outside a picture that
    // had not been turned.
    ASSERT_EQ(img.size(), QSize(40, 60)) << "sides swapped, pixel count kept";
    // Turned clockwise, the left (red) half is now on top.
    EXPECT_GT(qRed(img.pixel(20, 5)), 150);
    // A threshold instead of an exact colour, as JPEG compression shifts the values a little.
    EXPECT_GT(qBlue(img.pixel(20, 55)), 150);
}

TEST_F(ImageCompressTest, WebpAndNonImagesComeBackUnchangedAndOthersBecomeJpeg) {
    const QImage pic = halves(50, 30);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool unchanged;
    };
    const QByteArray webp = encoded(pic, "WEBP");
    // The encoded bytes are empty if Qt has no WebP writer; the case would then test an empty
    // file.
    ASSERT_FALSE(webp.isEmpty());
    const Case cases[] = {
        {"a.webp", webp, true},
        {"notes.txt", QByteArray("not a picture at all"), true},
        {"a.png", encoded(pic, "PNG"), false},
        {"a.jpg", encoded(pic, "JPEG"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = ImageCompressHandler::compressImage(writeFile(dir.path(), c.name, c.bytes));
        ASSERT_TRUE(out);
        if (c.unchanged) {
            EXPECT_EQ(*out, c.bytes);
        } else {
            EXPECT_TRUE(out->startsWith("\xff\xd8"));
            EXPECT_EQ(QImage::fromData(*out).size(), pic.size());
        }
    }
    // A file that cannot be read gives no value at all, which differs from one that is no picture
    // and comes back as it was.
    EXPECT_FALSE(ImageCompressHandler::compressImage(dir.path() + "/missing.png"));
}

// Whatever way a JPEG is re-encoded, the upload must be the bytes of decoding it whole and writing
// that at quality 80: pictures of odd sizes (partial blocks, a width not a multiple of 16), several
// densities, a colour profile, grey pixels, a comment, a picture on its side and a broken file.
TEST_F(ImageCompressTest, ReencodedJpegsMatchDecodingWholeAndWriting) {
    // Neighbouring pixels differ in all three channels, so a slip in block edges, scaling or
    // colour conversion is likely to change the encoded bytes. Flat areas would hide it.
    auto noisy = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xff, (x * y) % 251, (x + y * 11) & 0xff));
        return img;
    };
    // QImage counts dots per metre: 300 dpi is 300 / 0.0254, about 11811.
    auto withDpm = [](QImage img, int dpm) {
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    };
    QImage p3 = noisy(64, 40);
    p3.setColorSpace(QColorSpace::DisplayP3);
    QImage commented = noisy(40, 24);
    commented.setText("Description", "a receipt");
    QByteArray noUnit = encoded(noisy(33, 17), "JPEG");
    // Offset 13 follows from the fixed start of a JFIF file: start marker 2, segment marker 2,
    // length 2, identifier 5, version 2.
    noUnit[13] = 0; // JFIF density unit: none, an aspect ratio only
    QByteArray broken = encoded(noisy(300, 200), "JPEG");
    // The header survives and the pixel data stops half way. Whether such a file still decodes is
    // left open; the loop below accepts either, as long as both ways agree.
    broken.truncate(broken.size() / 2);
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    QList<Case> cases = {
        {"odd size", encoded(noisy(333, 171), "JPEG")},
        {"one pixel", encoded(noisy(1, 1), "JPEG")},
        {"300 dpi", encoded(withDpm(noisy(48, 48), 11811), "JPEG")},
        {"dots per cm", encoded(withDpm(noisy(48, 48), 5000), "JPEG")},
        {"no density unit", noUnit},
        {"colour profile", encoded(p3, "JPEG")},
        {"grey", encoded(noisy(50, 30).convertToFormat(QImage::Format_Grayscale8), "JPEG")},
        {"comment", encoded(commented, "JPEG")},
        {"on its side", jpegWithOrientation6(noisy(60, 40))},
        {"broken", broken},
    };
    // Orientation 1 means upright and needs no turning, so it is left out. 37 × 21 is no multiple
    // of 8 either way, so partial blocks come up in every turn and mirroring.
    for (int orientation = 2; orientation <= 8; ++orientation)
        cases.append({"orientation " + std::to_string(orientation), jpegWithOrientation(noisy(37, 21), orientation)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bytes.startsWith("\xff\xd8"));
        const QImage whole = ImageCompressHandler::decode(c.bytes);
        // The reference is built with the handler's own decode() and encodeJpeg(). A picture that
        // decode() gives up on must be uploaded as it is.
        const QByteArray expected = whole.isNull() ? c.bytes : ImageCompressHandler::encodeJpeg(whole, 80);
        const auto out = ImageCompressHandler::compressImage(writeFile(dir.path(), "c.jpg", c.bytes));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), expected.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both files; the size check
        // above gives a readable first hint.
        EXPECT_TRUE(*out == expected);
    }
}

TEST_F(ImageCompressTest, HeicBecomesJpeg) {
    const QByteArray h = heic(halves(64, 48));
    if (h.isEmpty()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    // Recognised by content: the function gets the bytes, not the file name.
    ASSERT_TRUE(ImageCompressHandler::isHeif(h));
    const auto out = ImageCompressHandler::compressImage(writeFile(dir.path(), "a.heic", h));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->startsWith("\xff\xd8"));
    const QImage img = QImage::fromData(*out);
    EXPECT_EQ(img.size(), QSize(64, 48));
    EXPECT_GT(qRed(img.pixel(5, 20)), 150);
}

TEST_F(ImageCompressTest, CropCompressionKeepsTheRatioAndTheMinimumSize) {
    struct Case {
        QSize crop;
        int minW, minH;
    };
    // The last number of a crop's size against its minimum decides the work: 500 × 201 must grow
    // to at least 720 high, a factor of about 3.58, which takes the width to about 1791 and well
    // past 1080. 300 × 300 has to grow to at least 640.
    for (const Case c : {Case{{2483, 1000}, 1080, 720}, Case{{500, 201}, 1080, 720}, Case{{900, 900}, 640, 640},
                         Case{{300, 300}, 640, 640}}) {
        SCOPED_TRACE(c.crop.width());
        QImage crop(c.crop, QImage::Format_RGB32);
        crop.fill(Qt::darkGreen);
        // The minimum height comes before the minimum width here, the reverse of the order in
        // Case.
        const QByteArray out = ImageCompressHandler::compressImageData(encoded(crop, "PNG"), c.minH, c.minW);
        const QImage img = QImage::fromData(out);
        ASSERT_FALSE(img.isNull());
        EXPECT_GE(img.width(), c.minW);
        EXPECT_GE(img.height(), c.minH);
        EXPECT_NEAR(double(img.width()) / img.height(), double(c.crop.width()) / c.crop.height(), 0.01);
    }
    // Unlike compressImage(), which hands back bytes it cannot decode, this one answers with an
    // empty array.
    EXPECT_TRUE(ImageCompressHandler::compressImageData("nothing", 10, 10).isEmpty());
}

TEST(ImageSizeText, BytesAreWrittenInTheirUnit) {
    EXPECT_EQ(ImageCompressHandler::getImageSize(qint64(512)), "512.00 B");
    // Units change in steps of 1024: 1536 / 1024 = 1.50.
    EXPECT_EQ(ImageCompressHandler::getImageSize(qint64(1536)), "1.50 KB");
    EXPECT_EQ(ImageCompressHandler::getImageSize(qint64(3) * 1024 * 1024), "3.00 MB");
    EXPECT_EQ(ImageCompressHandler::getImageSize(qint64(0)), "0.00 B");
}

TEST_F(ImageCompressTest, APreviewDecodesInsideTheScreenUprightAndNeverEnlarged) {
    const QByteArray phone = jpegWithOrientation6(halves(600, 400)); // shown 400 wide, 600 high
    const QString phonePath = writeFile(dir.path(), "phone.jpg", phone);
    const QString flatPath = writeFile(dir.path(), "flat.png", encoded(halves(600, 400), "PNG"));
    struct Case {
        const char* name;
        QString path;
        QSize box;
        QSize shown;
    };
    // The box applies to the picture as shown, after turning. 400 × 600 in 300 × 200 is limited by
    // the height: 200 / 600 = 1/3, so 400 becomes 133. In the 1000 × 1000 box it keeps its size.
    const Case cases[] = {
        {"turned photo, wide screen", phonePath, QSize(300, 200), QSize(133, 200)},
        {"turned photo, large screen", phonePath, QSize(1000, 1000), QSize(400, 600)},
        {"flat picture, wide screen", flatPath, QSize(300, 300), QSize(300, 200)},
    };
    for (const Case& c : cases) {
        const QImage local = ImageCompressHandler::decodeFitting(c.path, c.box);
        // One pixel of leeway for rounding, since 400 / 3 is not whole.
        EXPECT_NEAR(local.width(), c.shown.width(), 1) << c.name;
        EXPECT_NEAR(local.height(), c.shown.height(), 1) << c.name;
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QImage cached =
            NetworkImageCache::decode(f.readAll(), false, c.box, std::nullopt, 4096, Qt::KeepAspectRatio, true);
        EXPECT_EQ(cached.size(), local.size()) << c.name << ": the network cache decodes alike";
    }
    // Upright: the left (red) half of the stored picture is on top once turned.
    const QImage turned = ImageCompressHandler::decodeFitting(phonePath, QSize(200, 200));
    EXPECT_GT(qRed(turned.pixel(turned.width() / 2, 5)), 150);
    EXPECT_GT(qBlue(turned.pixel(turned.width() / 2, turned.height() - 5)), 150);
}

TEST_F(ImageCompressTest, AWorkerPictureReachesOnlyAReceiverThatStillLives) {
    const QString path = writeFile(dir.path(), "big.png", encoded(halves(3000, 2000), "PNG"));
    QList<QSize> got;
    {
        // The receiver dies at the end of this block, with no event processed in between. got
        // lives outside it, so a callback that ran after all would still write to a valid list and
        // be noticed.
        QObject gone;
        ImageCompressHandler::decodeOnWorker(&gone, path, 0, [&](const QImage& img) { got << img.size(); });
        ImageCompressHandler::decodeOnWorker(&gone, path, QSize(300, 300),
                                             [&](const QImage& img) { got << img.size(); });
    }
    // The order matters: the workers finish first, then whatever they queued is delivered. The
    // other way round, a late delivery would escape the check.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty()) << "the receiver went before the pictures";

    QObject kept;
    ImageCompressHandler::decodeOnWorker(&kept, path, QSize(300, 300), [&](const QImage& img) { got << img.size(); });
    ASSERT_TRUE(testenv::waitUntil([&] { return !got.isEmpty(); }));
    // Exactly one entry, 3000 × 2000 fitted into 300 × 300, so nothing from the two earlier calls
    // has turned up in the meantime either.
    EXPECT_EQ(got, QList<QSize>{QSize(300, 200)});
}
