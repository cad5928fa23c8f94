/*
 * Drives the crop page on a generated picture and counts the temporary files it leaves, then
 * checks that a local file entered in the image cache answers a later fetch. For a crop the test
 * pushes the page, waits until the crop view is visible, starts the crop and reads the path the
 * page returns. Both tests use the fixture's folder of picked files.
 */
#include "image_ui_fixture.h"

#include "ui/base/base.h"
#include "ui/parts/imagecrop/image_crop_page.h"
#include "ui/parts/imagecrop/local_file_cache_manager.h"
#include "utils/app_paths.h"

#include <QtCore/QDirIterator>

namespace image_crop_test_impl {

int tempFiles(const QString& dir) { return int(QDir(dir).entryList({"zelvo_tmp_*"}, QDir::Files).size()); }

} // namespace image_crop_test_impl

using namespace image_crop_test_impl;

TEST_F(ImageUiTest, CropsKeepTheCallersRatioAndMinimumSize) {
    // The crop's file goes to the data folder's own temporary place, never the shared one.
    const QString tmp = AppPaths::privateTempDir();
    ASSERT_FALSE(tmp.isEmpty());
    const QString picked = picks.filePath("photo.png");
    QFile f(picked);
    f.open(QIODevice::WriteOnly);
    f.write(png(1600, 1000, QColor(90, 150, 60)));
    f.close();
    struct Case {
        const char* name;
        double ratio;
        int minW, minH;
    };
    // For the cover, a height of 720 at this ratio needs a width of about 1788, more than the
    // picture's 1600, so all three size checks pass only when the output is larger than its
    // source.
    for (const Case c : {Case{"cover", 1080.0 / 435, 1080, 720}, Case{"avatar", 1.0, 640, 640}}) {
        SCOPED_TRACE(c.name);
        KitWindow win(1200, 700);
        // The outer optional is filled once the page has returned, the inner one only when it
        // returned a path.
        std::optional<std::optional<QString>> result;
        auto* page = new ImageCropPage(picked, c.ratio, {.minWidth = c.minW, .minHeight = c.minH});
        // The closure needs a name because the coroutine reads its captures after it has been
        // suspended.
        auto run = [&]() -> QCoro::Task<void> { result = co_await gotoPage4Result<QString>(win.root, page); };
        auto task = run();
        ASSERT_TRUE(testenv::waitUntil([page] { return page->findChild<QWidget*>("cropView")->isVisible(); }));
        const int before = tempFiles(tmp);
        page->_startCrop();
        QCoro::waitFor(std::move(task));
        EXPECT_EQ(tempFiles(tmp), before + 1);
        ASSERT_TRUE(result && *result);
        const QImage out(**result);
        EXPECT_GE(out.width(), c.minW);
        EXPECT_GE(out.height(), c.minH);
        EXPECT_NEAR(out.height(), out.width() / c.ratio, 1.0) << out.width() << "x" << out.height();
    }

    // Two Saves within 500 ms make one file.
    KitWindow win(1200, 700);
    auto* page = new ImageCropPage(picked, 1.0, {.minWidth = 640, .minHeight = 640});
    gotoPage(win.root, page);
    ASSERT_TRUE(testenv::waitUntil([page] { return page->findChild<QWidget*>("cropView")->isVisible(); }));
    const int before = tempFiles(tmp);
    // A fixed clock puts the second crop exactly 300 ms after the first, however slow the machine
    // is.
    Clock::setFixedMs(5'000'000);
    page->_startCrop();
    Clock::advanceMs(300);
    page->_startCrop();
    EXPECT_EQ(tempFiles(tmp), before + 1);
}

TEST_F(ImageUiTest, ACachedUploadLoadsWithoutARequest) {
    const QString file = picks.filePath("cover.jpg");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(png(200, 80, Qt::darkCyan));
    f.close();
    const QString url = standin.url("img/" + QString(32, QLatin1Char('d')) + "!headimages");
    const QString cached = LocalFileCacheManager::cacheImage(file, url);
    EXPECT_FALSE(cached.isEmpty());
    // The request list is emptied and the download count noted here, so the checks below see the
    // fetch alone.
    standin.server().clearRequests();
    const int downloads = NetworkImageCache::instance().stats().downloads;
    const QImage img = QCoro::waitFor(NetworkImageCache::instance().fetch(ImageRequest(url)));
    EXPECT_EQ(img.size(), QSize(200, 80));
    EXPECT_EQ(NetworkImageCache::instance().stats().downloads, downloads);
    EXPECT_TRUE(standin.server().requests().empty());
    // A source that does not exist gives an empty path even though this url is already cached.
    EXPECT_TRUE(LocalFileCacheManager::cacheImage(picks.filePath("missing.jpg"), url).isEmpty());
}
