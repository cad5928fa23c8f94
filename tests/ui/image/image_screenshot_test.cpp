/*
 * Takes pictures of the strip, its sheets and dialogs, the preview and the crop page in each form
 * the screenshot support offers. A table pairs a function that opens a state in a new window with
 * one that tells when it has finished loading; one loop opens, waits, saves and closes. The order
 * of the table matters, because a user setting written by one entry decides what the later strips
 * show.
 */
#include "image_ui_fixture.h"
#include "support/screen_shots.h"

#include "ui/base/base.h"
#include "ui/parts/image/file_upload_log_sheet.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/parts/imagecrop/image_crop_page.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/image_location_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/kv.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace image_screenshot_test_impl {

struct Shot {
    QString name;
    std::function<void(KitWindow&)> open;
    // Entries that leave this out count as ready at once and rely on the loop's wait for a quiet
    // screen.
    std::function<bool(KitWindow&)> ready = [](KitWindow&) { return true; };
};

void stripPage(KitWindow& w, ImagePanelWidget::Options o) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("stripPage"));
    auto* col = new QVBoxLayout(page);
    col->addWidget(new ImagePanelWidget(std::move(o)));
    col->addStretch();
    gotoPage(w.root, page);
}

// The cast gives null while another page is on top, which the readiness check takes as not ready
// yet.
ImagePreviewPage* preview(KitWindow& w) { return qobject_cast<ImagePreviewPage*>(w.nav->topContent()); }

} // namespace image_screenshot_test_impl

using namespace image_screenshot_test_impl;

TEST_F(ImageUiTest, Screenshots) {
    signIn();
    const QString a = storeImage(1), b = storeImage(2), c = storeImage(3);
    // Nothing is stored under this key, so its preview ends in the error state.
    const QString missing(32, QLatin1Char('e'));
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << pick(i);
    // Builds new items on each call, so windows do not share status objects. The statuses are set
    // by hand: the picked files take none, uploading and failed in turn, the three stored ones
    // done.
    auto six = [&] {
        QList<FileItemPtr> items;
        const int states[] = {FileItem::STATUS_NONE, FileItem::STATUS_UPLOADING, FileItem::STATUS_FAILED};
        for (int i = 0; i < 3; ++i) {
            auto it = FileItem::fromPickedFile(files[i]);
            it->status = states[i];
            items << it;
        }
        for (const QString& k : {a, b, c}) {
            auto it = FileItem::fromFileKey(k);
            it->status = FileItem::STATUS_DONE;
            items << it;
        }
        return items;
    };
    // The upload_log_sheet entry reads this key's log, so the steps are added before any sheet
    // opens.
    FileUploadLogManager::logOf(a)->addStep(QStringLiteral("预处理图片 source-size: 20480 /home/ann/receipt.png"));
    FileUploadLogManager::logOf(a)->addStep(
        QStringLiteral("上传完成！result=true,耗时=120 file=file-item-info:type=1"));
    // A failed load counts as finished too, which lets the error entry use the same check. The
    // index is copied because the returned function is called after this one has ended.
    auto pageLoaded = [](int i) {
        return [i](KitWindow& w) {
            auto* p = preview(w);
            return p && p->page(i) && (p->page(i)->loaded() || p->page(i)->failed());
        };
    };
    const QString cropPick = files[3];
    const QList<Shot> shots = {
        {"strip_intro", [](KitWindow& w) { stripPage(w, {}); }},
        {"strip_three",
         [&](KitWindow& w) {
             // From here on strips skip their introduction, so strip_intro has to stay ahead of
             // this entry, and strip_six_states relies on the setting made here.
             KV::saveUserBool("bill_image_tips_showv2", true);
             stripPage(w, {.images = {FileItem::fromFileKey(a), FileItem::fromFileKey(b), FileItem::fromFileKey(c)},
                           .showLocationEntry = true});
         }},
        {"strip_six_states", [&](KitWindow& w) { stripPage(w, {.images = six()}); }},
        {"region_sheet", [](KitWindow& w) { openSheet(w.root, [] { return new ImageLocationSheet; }); }},
        {"upload_log_sheet",
         [&](KitWindow& w) {
             openSheet(w.root, [&] { return new FileUploadLogSheet(FileUploadLogManager::getLog(a)); },
                       {.isFullHeight = true});
         }},
        {"preview_one", [&](KitWindow& w) { ImagePreviewPage::open(w.root, {FileItem::fromFileKey(a)}, 0); },
         pageLoaded(0)},
        {"preview_three",
         [&](KitWindow& w) {
             ImagePreviewPage::open(w.root,
                                    {FileItem::fromFileKey(a), FileItem::fromFileKey(b), FileItem::fromFileKey(c)}, 1);
         },
         pageLoaded(1)},
        {"preview_error", [&](KitWindow& w) { ImagePreviewPage::open(w.root, {FileItem::fromFileKey(missing)}, 0); },
         pageLoaded(0)},
        {"load_log",
         [&](KitWindow& w) {
             ImagePreviewPage* p = ImagePreviewPage::open(w.root, {FileItem::fromFileKey(b)}, 0);
             // Gives the load up to ten seconds to end before its log is opened.
             testenv::waitUntil([p] { return p->page(0)->loaded(); }, 10000);
             p->showLoadLog(0);
         },
         [](KitWindow& w) { return w.window->findChild<ZVDialogReact*>("imageLoadLogDialog") != nullptr; }},
        {"crop_avatar",
         [&](KitWindow& w) { gotoPage(w.root, new ImageCropPage(cropPick, 1.0, {.minWidth = 640, .minHeight = 640})); },
         [](KitWindow& w) {
             auto* v = w.window->findChild<QWidget*>("cropView");
             return v && v->isVisible();
         }},
        {"crop_cover",
         [&](KitWindow& w) {
             gotoPage(w.root, new ImageCropPage(cropPick, 1080.0 / 435, {.minWidth = 1080, .minHeight = 720}));
         },
         [](KitWindow& w) {
             auto* v = w.window->findChild<QWidget*>("cropView");
             return v && v->isVisible();
         }},
    };
    // Entries are the outer loop, so the introduction is taken in all forms before a later entry
    // turns it off.
    for (const Shot& s : shots) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            KitWindow win(z.w, z.h);
            s.open(win);
            EXPECT_TRUE(testenv::waitUntil([&] { return s.ready(win); }, 10000)) << s.name.toStdString();
            EXPECT_TRUE(screenshots::waitForQuiet()) << s.name.toStdString();
            KitWindow::settle();
            // In a theme named dark at 400 by 800, for instance, region_sheet becomes
            // image_region_sheet_dark_400x800.
            shoot(win.window.get(), QString("image_%1_%2_%3x%4").arg(s.name, theme).arg(z.w).arg(z.h));
            // Pages are popped and pending events run while the window still exists.
            win.nav->popToRoot();
            KitWindow::settle();
        });
    }
}
