/*
 * Checks the rules of an image strip that holds up to six pictures: its grid, the texts below it,
 * which picks it takes, which keys it reports and when the form may be saved. Most tests hand
 * ImagePanelLogic a stub in place of its queue, so no upload takes part. The last one uses the
 * default dependencies and follows five pictures from picking to the stored objects.
 */
#include "upload_fixture.h"

#include "ui/parts/image/image_panel_logic.h"
#include "utils/image_host_config.h"

#include <QtCore/QSet>

namespace image_panel_logic_test_impl {

// Each key is the index in hexadecimal, padded on the left with "a" to 32 characters, so the keys
// are distinct and of equal length.
QList<FileItemPtr> keyed(int n) {
    QList<FileItemPtr> items;
    for (int i = 0; i < n; ++i)
        items << FileItem::fromFileKey(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('a')));
    return items;
}

// Queues nothing; counts what it was asked.
ImagePanelLogic::Deps accepting(int* queued, const QSet<QString>& unreadable = {}) {
    // The set is captured by value, as the default argument is a temporary that is gone after the
    // call. The counter is captured as a pointer and has to outlive the logic.
    return {.queue =
                [queued, unreadable](const FileItemPtr& i) {
                    // Returning false refuses the item, which the strip must then leave out.
                    if (unreadable.contains(i->path)) return false;
                    ++*queued;
                    return true;
                },
            .startPass = [] {}};
}

} // namespace image_panel_logic_test_impl

using namespace image_panel_logic_test_impl;

TEST(ImagePanelLogic, TheGridFollowsTheNumberOfImages) {
    struct Case {
        int n;
        int rows;
        bool add;
        int placeholders;
    };
    // The add cell is there until six images are reached. With four images it makes five cells,
    // and one placeholder fills the second row; with three it stands alone in that row and gets no
    // placeholder.
    for (const Case c :
         {Case{0, 1, true, 0}, Case{2, 1, true, 0}, Case{3, 2, true, 0}, Case{4, 2, true, 1}, Case{6, 2, false, 0}}) {
        SCOPED_TRACE(c.n);
        const QList<ImageItem> cells = ImagePanelLogic::cellsFor(keyed(c.n));
        const auto rows = ImagePanelLogic::rowsOf(cells);
        EXPECT_EQ(rows.size(), c.rows);
        const auto count = [&](ImageItem::Kind k) {
            return int(std::count_if(cells.begin(), cells.end(), [&](const ImageItem& i) { return i.kind == k; }));
        };
        EXPECT_EQ(count(ImageItem::Image), c.n);
        EXPECT_EQ(count(ImageItem::Add), c.add ? 1 : 0);
        EXPECT_EQ(count(ImageItem::Placeholder), c.placeholders);
        for (const auto& r : rows)
            EXPECT_LE(r.size(), 3);
    }
    // Three images: the second row holds only the add cell.
    EXPECT_EQ(ImagePanelLogic::rowsOf(ImagePanelLogic::cellsFor(keyed(3))).last().size(), 1);
}

TEST(ImagePanelLogic, TextsBelowTheGrid) {
    // The note on the maximum appears from the second image on.
    for (int n : {0, 1, 2, 6})
        EXPECT_EQ(ImagePanelLogic::showMaxCount(n, false), n >= 2) << n;
    EXPECT_FALSE(ImagePanelLogic::showMaxCount(4, true)) << "never together with the region link";
    EXPECT_TRUE(ImagePanelLogic::showRegionLink(true, true));
    EXPECT_FALSE(ImagePanelLogic::showRegionLink(false, true)) << "only on the bill entry";
    EXPECT_FALSE(ImagePanelLogic::showRegionLink(true, false)) << "not in mainland China";
    EXPECT_FALSE(ImageHostConfig::maybeOverseas("zh_CN"));
    EXPECT_TRUE(ImageHostConfig::maybeOverseas("en_US"));
    EXPECT_EQ(ImagePanelLogic::cornerRadius(true), 8);
    EXPECT_EQ(ImagePanelLogic::cornerRadius(false), 12);
}

TEST(ImagePanelLogic, PicksFillUpToSixAndUnreadableOnesAreSkipped) {
    int queued = 0;
    ImagePanelLogic logic(keyed(3), accepting(&queued, {"/p/bad.png"}));
    // Six places less the three taken leaves three, so two of the five picks are dropped.
    EXPECT_EQ(ImagePanelLogic::acceptCount(3, 5), 3);
    const auto added = logic.addPicked({"/p/1.png", "/p/2.png", "/p/3.png", "/p/4.png", "/p/5.png"});
    EXPECT_EQ(added.size(), 3);
    EXPECT_EQ(logic.items().size(), 6);
    // The stored items hold cells 0 to 2; picks follow them in the order given.
    EXPECT_EQ(logic.items()[3]->imagePath, "/p/1.png");
    EXPECT_EQ(logic.items()[5]->imagePath, "/p/3.png");
    EXPECT_TRUE(logic.addPicked({"/p/6.png"}).isEmpty()) << "full";

    int q2 = 0;
    ImagePanelLogic other({}, accepting(&q2, {"/p/bad.png"}));
    other.addPicked({"/p/bad.png", "/p/ok.png"});
    // A refused pick leaves no gap: the readable one moves up to cell 0.
    ASSERT_EQ(other.items().size(), 1);
    EXPECT_EQ(other.items()[0]->imagePath, "/p/ok.png");
}

TEST(ImagePanelLogic, KeysAndThePreparedCheck) {
    int queued = 0;
    ImagePanelLogic empty({}, accepting(&queued));
    EXPECT_FALSE(empty.getImageKeys()) << "an empty strip gives none, not an empty list";
    EXPECT_TRUE(empty.isImagePrepared());

    QList<FileItemPtr> items = keyed(2);
    // A freshly picked file has no key yet. It is put in the middle to show that the keys on both
    // sides keep their order.
    items.insert(1, FileItem::fromPickedFile("/p/waiting.png"));
    ImagePanelLogic logic(items, accepting(&queued));
    EXPECT_EQ(*logic.getImageKeys(), QStringList({items[0]->fileKey, items[2]->fileKey}));
    EXPECT_FALSE(logic.isImagePrepared()) << "an item without a key holds the form";
    // The strip shares its items with this list through pointers, so the change is seen by logic
    // without telling it.
    items[1]->status = FileItem::STATUS_DONE;
    EXPECT_TRUE(logic.isImagePrepared());
    logic.remove(items[0]);
    // The middle item is done but still has no key, so it adds nothing here.
    EXPECT_EQ(*logic.getImageKeys(), QStringList({items[2]->fileKey}));
    logic.clearImages();
    EXPECT_FALSE(logic.getImageKeys());

    ImagePanelLogic edit(keyed(3), accepting(&queued));
    EXPECT_TRUE(edit.isImagePrepared()) << "stored keys are prepared at once";
}

TEST(ImagePanelLogic, TheListenerFindsItsCellAndThePictureSource) {
    int queued = 0;
    auto local = FileItem::fromPickedFile("/p/a.png");
    auto stored = FileItem::fromFileKey(QString(32, QLatin1Char('b')));
    ImagePanelLogic logic({local, stored}, accepting(&queued));
    // A separate object with the same key. Items are matched by key or path, not by pointer, and
    // -1 means that no cell matches.
    auto reported = FileItem::fromFileKey(stored->fileKey);
    EXPECT_EQ(logic.cellOf(reported), 1);
    EXPECT_EQ(logic.cellOf(FileItem::fromPickedFile("/p/a.png")), 0);
    EXPECT_EQ(logic.cellOf(FileItem::fromPickedFile("/p/other.png")), -1);

    // Stands for a lookup that finds no local copy of a key.
    const auto none = [](const QString&) { return QString(); };
    EXPECT_EQ(ImagePanelLogic::pictureOf(*local, false, none).source, ImagePicture::Local);
    const ImagePicture net = ImagePanelLogic::pictureOf(*stored, true, none);
    EXPECT_EQ(net.source, ImagePicture::Network);
    EXPECT_TRUE(net.where.endsWith(stored->fileKey + "!webpsmall240"));
    const ImagePicture pending =
        ImagePanelLogic::pictureOf(*stored, false, [](const QString&) { return QStringLiteral("/q/copy.jpg"); });
    EXPECT_EQ(pending.source, ImagePicture::Local) << "a key still uploading shows its local copy";
    EXPECT_EQ(pending.where, "/q/copy.jpg");
    // With neither path nor key there is nothing to show.
    EXPECT_EQ(ImagePanelLogic::pictureOf(FileItem(), false, none).source, ImagePicture::None);
}

TEST_F(UploadTest, FivePickedAreSaveableAtOnceAndReachTheStandInWhenReleased) {
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << pick(20 + i);
    // Nothing is sent before the event loop runs again: every upload is still ahead.
    ImagePanelLogic strip;
    const auto added = strip.addPicked(paths);
    ASSERT_EQ(added.size(), 5);
    EXPECT_TRUE(strip.isImagePrepared()) << "queued images do not hold the form";
    // Taken before the uploads run, so the keys must be fixed at picking time. The end of the test
    // looks up the stored objects under these same keys.
    const auto keys = strip.getImageKeys();
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(keys->at(i), strip.items()[i]->fileKey);
    // Waiting lets the event loop run, and with it the uploads.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(strip.items().begin(), strip.items().end(),
                           [](const FileItemPtr& i) { return i->status == FileItem::STATUS_DONE; });
    }));
    for (const QString& k : *keys)
        EXPECT_TRUE(object(k));
}
