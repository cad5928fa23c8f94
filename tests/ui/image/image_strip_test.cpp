#include "image_ui_fixture.h"

#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/parts/image/file_upload_log_sheet.h"
#include "ui/parts/image/image_item_widget.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/widget/image/image_load_log_widget.h"
#include "utils/image_load_log.h"
#include "utils/kv.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace image_strip_test_impl {

// A page holding one strip, pushed in the window.
ImagePanelWidget* showStrip(KitWindow& w, ImagePanelWidget::Options o = {}) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    auto* strip = new ImagePanelWidget(std::move(o));
    // The layout makes the strip a child of the page, so the returned pointer is valid only as
    // long as the page is.
    col->addWidget(strip);
    col->addStretch();
    gotoPage(w.root, page);
    KitWindow::settle();
    return strip;
}

bool allDone(const QList<FileItemPtr>& items) {
    // all_of is true for an empty list, so without the first test a wait would end before any
    // image had been added.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(),
                                           [](const FileItemPtr& i) { return i->status == FileItem::STATUS_DONE; });
}

} // namespace image_strip_test_impl

using namespace image_strip_test_impl;

TEST_F(ImageUiTest, TheIntroductionShowsOnceThenTheGrid) {
    signIn();
    KitWindow win;
    ImagePanelWidget* strip = showStrip(win);
    ASSERT_TRUE(strip->introShown());
    // While the introduction is up there is no cell for adding images.
    EXPECT_EQ(strip->addCell(), nullptr);
    QTest::mouseClick(strip->introButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(strip->introShown());
    ASSERT_NE(strip->addCell(), nullptr);
    EXPECT_TRUE(KV::getUserBool("bill_image_tips_showv2"));
    // A second strip goes by the stored setting, not by the state of the first one.
    ImagePanelWidget again({});
    EXPECT_FALSE(again.introShown());
    EXPECT_FALSE(again.getImageKeys()) << "an empty strip has no keys";
}

TEST_F(ImageUiTest, TwoPickedImagesUploadShowAndSaveFromTheBillImageHost) {
    signIn();
    // Without this the strip would open on its introduction and addCell() would be null.
    KV::saveUserBool("bill_image_tips_showv2", true);
    const QStringList files{pick(1), pick(2)};
    ImagePanelWidget::setPickerForTest([files](QWidget*) { return files; });
    KitWindow win;
    ImagePanelWidget* strip = showStrip(win);
    QTest::mouseClick(strip->addCell(), Qt::LeftButton);
    ASSERT_EQ(strip->images().size(), 2);
    EXPECT_TRUE(strip->isImagePrepared());
    // The keys are read before the uploads end and looked up in the store afterwards, so a key has
    // to be fixed when the image is picked.
    const QStringList keys = *strip->getImageKeys();
    ASSERT_TRUE(testenv::waitUntil([&] { return allDone(strip->images()); }, 20000));
    ASSERT_EQ(strip->cells().size(), 2);
    for (ImageItemWidget* c : strip->cells())
        EXPECT_EQ(c->shownStatus(), FileItem::STATUS_DONE) << "the listener refreshed the cell";
    for (const QString& k : keys)
        EXPECT_TRUE(object(k)) << "at the stand-in";
    const auto tokenCall = standin.server().lastRequest("common/uploadtoken");
    ASSERT_TRUE(tokenCall);
    EXPECT_EQ(*tokenCall->field("dt"), "1");
    EXPECT_EQ(QFile(files[0]).size(), QFile(picks.filePath("pick1.png")).size()) << "picked files untouched";

    // The preview shows them from the bill-image host and saves one.
    QTest::mouseClick(strip->cells()[1], Qt::LeftButton);
    auto* preview = qobject_cast<ImagePreviewPage*>(win.nav->topContent());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->current(), 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return preview->page(1)->loaded(); }, 10000));
    // A request for the key with its suffix shows that the picture was asked of the server and not
    // just read from the picked file.
    EXPECT_GE(standin.server().arrivedCount("billimg/" + keys[1].toStdString() + "!webporigin"), 1);
    EXPECT_TRUE(preview->saveButton()->isVisible());
    const QString target = picks.filePath("saved.jpg");
    QString proposed;
    // The hook refers to locals of this test, so it is cleared as soon as the save is done.
    ImagePreviewPage::setSaveDialogForTest([&](QWidget*, const QString& name) {
        proposed = name;
        return target;
    });
    QCoro::waitFor(preview->_saveImage());
    ImagePreviewPage::setSaveDialogForTest({});
    ImagePanelWidget::setPickerForTest({});
    EXPECT_EQ(Toast::last().text, "图片已保存");
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(proposed.startsWith("Zelvo_") && proposed.endsWith(".jpg")) << proposed.toStdString();
}

TEST_F(ImageUiTest, CellsRemoveTheirImageAndShowTheUploadLog) {
    signIn();
    KV::saveUserBool("bill_image_tips_showv2", true);
    auto stored = FileItem::fromFileKey(storeImage(1));
    auto other = FileItem::fromFileKey(storeImage(2));
    KitWindow win;
    ImagePanelWidget* strip = showStrip(win, {.images = {stored, other}});
    ASSERT_EQ(strip->cells().size(), 2);
    EXPECT_NE(strip->maxCountText(), nullptr);

    const int toasts = Toast::shownCount();
    // This image came from a stored key and has no upload log yet, so the context menu only raises
    // a toast. Once a step is added under its file key, showLog() opens the sheet.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QCoreApplication::sendEvent(strip->cells()[0], &menu);
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, "没有日志");
    FileUploadLogManager::logOf(stored->fileKey)->addStep(QStringLiteral("预处理图片 source-size: 1 x"));
    strip->cells()[0]->showLog();
    KitWindow::settle();
    ASSERT_TRUE(testenv::waitUntil([&] { return win.window->findChild<FileUploadLogSheet*>() != nullptr; }));
    win.nav->popToRoot();
    KitWindow::settle();
    gotoPage(win.root, strip->parentWidget());

    // Removing one of two images leaves the other's key in the list and takes the count text away.
    QTest::mouseClick(strip->cells()[0]->clearButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_EQ(*strip->getImageKeys(), QStringList{other->fileKey});
    EXPECT_EQ(strip->cells().size(), 1);
    EXPECT_EQ(strip->maxCountText(), nullptr) << "from two images on only";
    // With no image left the key list has no value at all, which differs from an empty list.
    strip->clearImages();
    EXPECT_FALSE(strip->getImageKeys());
}

TEST_F(ImageUiTest, ThePreviewOpensAtTheTappedImageAndFramesItsThumbnail) {
    QList<FileItemPtr> items;
    for (int i = 0; i < 3; ++i)
        items << FileItem::fromFileKey(storeImage(i));
    KitWindow win;
    ImagePreviewPage* p = ImagePreviewPage::open(win.root, items, 2);
    ASSERT_NE(p, nullptr);
    KitWindow::settle();
    EXPECT_EQ(p->current(), 2);
    ASSERT_EQ(p->thumbnails().size(), 3);
    EXPECT_TRUE(p->thumbnails()[2]->isChecked());
    EXPECT_FALSE(p->thumbnails()[0]->isChecked());
    EXPECT_TRUE(p->page(2)->isVisible());
    // The key steps from page 2 to page 1, while a click on a thumbnail jumps straight to its
    // page.
    QTest::keyClick(p, Qt::Key_Left);
    EXPECT_EQ(p->current(), 1);
    QTest::mouseClick(p->thumbnails()[0], Qt::LeftButton);
    EXPECT_EQ(p->current(), 0);
    EXPECT_TRUE(p->thumbnails()[0]->isChecked());
    win.nav->popToRoot();

    ImagePreviewPage* one = ImagePreviewPage::open(win.root, {FileItem::fromPickedFile(pick(3))}, 0);
    KitWindow::settle();
    EXPECT_TRUE(one->thumbnails().isEmpty()) << "one image, no row";
    EXPECT_FALSE(one->saveButton()->isVisible()) << "Save only for a stored image";
}

TEST_F(ImageUiTest, ThePreviewDecodesPicturesAtTheScreensSizeNotTheirOwn) {
    // Begins with other digits than the keys of storeImage(), which are padded with leading zeros,
    // so the two cannot collide.
    const QString key = QString(31, QLatin1Char('e')) + QLatin1Char('1');
    {
        // The lock covers only this block and is released before the preview asks the server for
        // the picture.
        std::lock_guard lock(standin.server().store().mutex());
        standin::putObject(standin.server().store(), key.toStdString(),
                           png(2400, 1800, QColor::fromHsv(200, 160, 200)).toStdString());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // The screen's size is in logical pixels; the ratio turns it into device pixels, the unit the
    // decoded picture is compared in.
    const QSize box = screen->size() * screen->devicePixelRatio();
    // On a screen at least as large as the pictures, this test could not tell scaled decoding from
    // decoding at full size.
    ASSERT_LT(box.width(), 2400) << "the offscreen screen is smaller than the pictures";
    KitWindow win;
    ImagePreviewPage* p = ImagePreviewPage::open(
        win.root, {FileItem::fromPickedFile(pick(7, 2400, 1800)), FileItem::fromFileKey(key)}, 0);
    for (int i : {0, 1}) {
        ASSERT_TRUE(testenv::waitUntil([&] { return p->page(i)->loaded(); }, 10000)) << i;
        // With a box of 800 by 800 the scale is the smaller of 800/2400 and 800/1800, giving 800
        // by 600: inside the box, touching one edge, and still 4 to 3.
        const QSize shown = p->page(i)->imageSize();
        EXPECT_TRUE(shown.width() <= box.width() && shown.height() <= box.height()) << i;
        EXPECT_TRUE(shown.width() == box.width() || shown.height() == box.height()) << i << ": it fills the screen";
        EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.01) << i;
    }
}

TEST_F(ImageUiTest, AMissingImageShowsTheLoadErrorAndCannotBeSaved) {
    const QString unknown(32, QLatin1Char('c'));
    KitWindow win;
    ImagePreviewPage* p = ImagePreviewPage::open(win.root, {FileItem::fromFileKey(unknown)}, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return p->page(0)->failed(); }, 10000));
    EXPECT_TRUE(p->page(0)->errorText().startsWith("Load Error! 404")) << p->page(0)->errorText().toStdString();
    bool asked = false;
    // The hook notes the call and returns no name, as a cancelled dialog does. It stays in place
    // for both saves below, so asked is still false after the failed image and true after the
    // loaded one.
    ImagePreviewPage::setSaveDialogForTest([&](QWidget*, const QString&) {
        asked = true;
        return QString();
    });
    QCoro::waitFor(p->_saveImage());
    EXPECT_EQ(Toast::last().text, "图片保存失败");
    EXPECT_FALSE(asked);
    EXPECT_EQ(win.nav->depth(), 1) << "the loading dialog is closed";

    // A cancelled save dialog closes the loading dialog without a word.
    const QString key = storeImage(5);
    ImagePreviewPage* ok = ImagePreviewPage::open(win.root, {FileItem::fromFileKey(key)}, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return ok->page(0)->loaded(); }, 10000));
    const int toasts = Toast::shownCount();
    QCoro::waitFor(ok->_saveImage());
    ImagePreviewPage::setSaveDialogForTest({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(Toast::shownCount(), toasts);
    // Two previews are on the stack by now, so a depth of 2 means that no dialog is left above
    // them.
    EXPECT_EQ(win.nav->depth(), 2);
}

TEST_F(ImageUiTest, ClearingTheCacheMakesTheNextLoadDownload) {
    const QString key = storeImage(7);
    KitWindow win;
    ImagePreviewPage* p = ImagePreviewPage::open(win.root, {FileItem::fromFileKey(key)}, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return p->page(0)->loaded(); }, 10000));
    // Each arrival at this path is one download: one after the first load, still one after a
    // reload from the cache, two after the cache is cleared.
    const std::string path = "billimg/" + key.toStdString() + "!webporigin";
    EXPECT_EQ(standin.server().arrivedCount(path), 1);
    ASSERT_TRUE(p->page(0)->log());
    EXPECT_TRUE(p->page(0)->log()->finished);
    p->page(0)->reload();
    ASSERT_TRUE(testenv::waitUntil([&] { return p->page(0)->loaded(); }, 10000));
    EXPECT_EQ(standin.server().arrivedCount(path), 1) << "cached";
    // The widget is not put in a window; it gets the page's log, and the click on its button is
    // what makes the next reload download again.
    ImageLoadLogWidget log(p->page(0)->log(), {});
    QTest::mouseClick(log.clearButton(), Qt::LeftButton);
    p->page(0)->reload();
    ASSERT_TRUE(testenv::waitUntil([&] { return p->page(0)->loaded(); }, 10000));
    EXPECT_EQ(standin.server().arrivedCount(path), 2);
}
