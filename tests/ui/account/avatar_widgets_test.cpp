/*
 * Tests the avatar control, the upload tips sheet and the image crop page, by clicks and by
 * screenshots that also go through a layout check. A crop test writes a picture to a temporary
 * folder, opens the page with gotoPage4Result in a coroutine, clicks Save or Cancel, and only then
 * waits for the coroutine, which ends when the page closes with a file path or with nothing.
 * Theme, language, data folder and the recorded service calls are shared between tests, so each
 * test restores or clears what it uses.
 */
#include "generated/s.h"
#include "support/standin_session.h"
#include "support/test_services.h"
#include "ui/account/avatar/avatar_change_logic.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/imagecrop/image_crop_page.h"
#include "ui/parts/imagecrop/upload_image_tips_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/app_locale.h"

#include "utils/app_paths.h"
#include <QtCore/QDir>

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace avatar_widgets_test_impl {

// The pictures go to a folder next to the test program, made on first use; mkpath also succeeds if
// the folder is already there.
QString shotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

// Compares the description of the layout problems with an empty string, so a failure prints the
// problems themselves along with the picture's path.
void check(QWidget* window, const QString& name) {
    const QString path = shotPath(name);
    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(window, path)), "") << path.toStdString();
}

} // namespace avatar_widgets_test_impl

using avatar_widgets_test_impl::check;

TEST(AvatarWidgets, TheControlFoldsAndReportsItsFirstAvatar) {
    testenv::ScopedDataDir dir;
    testsupport::StandinSession standin; // the random avatars' host
    KitWindow win(390, 800);
    QStringList changes;
    auto* w = new AvatarChangeWidget({.onChanged = [&](const QString& u) { changes << u; }});
    gotoPage(win.root, w);
    KitWindow::settle();
    // Given no avatar, the control picks one and reports it without a click, so its owner has a
    // value from the start.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(w->uploadChip()) << "the sign-up form offers no upload";
    // Without the action chips, a click on the avatar itself draws another one and reports it.
    QTest::mouseClick(w->avatarView()->parentWidget(), Qt::LeftButton);
    EXPECT_EQ(changes.size(), 2);

    // The foldable form starts with only the edit badge showing. A click then unfolds the chips
    // and hides the badge, where the plain form would have drawn a new avatar.
    auto* p = new AvatarChangeWidget({.avatar = QString("assets/icons/ic_security.svg"),
                                      .showActions = true,
                                      .foldable = true,
                                      .confirmRandom = true});
    gotoPage(win.root, p);
    KitWindow::settle();
    EXPECT_TRUE(p->editBadge()->isVisible());
    EXPECT_FALSE(p->randomChip()->isVisible());
    QTest::mouseClick(p->avatarView()->parentWidget(), Qt::LeftButton);
    EXPECT_FALSE(p->editBadge()->isVisible());
    EXPECT_TRUE(p->randomChip()->isVisible());
    EXPECT_TRUE(p->uploadChip()->isVisible());
}

TEST(AvatarWidgets, Screenshots) {
    QTemporaryDir tmp;
    QImage pic(900, 600, QImage::Format_RGB32);
    pic.fill(QColor(60, 140, 90));
    const QString picked = tmp.filePath("picked.png");
    pic.save(picked);
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        for (auto [w, h] : {std::pair{1200, 700}, std::pair{390, 800}}) {
            const QString size = QString("%1_%2x%3").arg(theme).arg(w).arg(h);
            KitWindow win(w, h);
            auto* page = new QWidget;
            auto* col = new QVBoxLayout(page);
            col->addWidget(
                new AvatarChangeWidget({.avatar = QString("assets/icons/ic_security.svg"), .showActions = true}));
            col->addStretch(1);
            gotoPage(win.root, page);
            KitWindow::settle();
            check(win.window.get(), "avatar_change_" + size);

            openSheet(win.root, [] { return new UploadImageTipsSheet({}); });
            KitWindow::settle();
            check(win.window.get(), "upload_image_tips_" + size);
            // The sheet has to go before the crop page opens, or it would stay in the stack of
            // pages underneath.
            win.nav->pop();

            auto* crop = new ImageCropPage(picked, 1.0, {.minWidth = 640, .minHeight = 640});
            gotoPage(win.root, crop);
            // Gives the event loop time to bring up the picture; the visibility check below fails
            // if the crop view is not there yet.
            QTest::qWait(20);
            KitWindow::settle();
            ASSERT_TRUE(crop->findChild<QWidget*>("cropView")->isVisible());
            check(win.window.get(), "image_crop_" + size);
        }
    }
    themeProvider().set("white");
}

TEST(AvatarWidgets, TheCropPageGivesASquareFileOrNothing) {
    QTemporaryDir tmp;
    QImage pic(1000, 700, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const QString picked = tmp.filePath("p.png");
    pic.save(picked);
    KitWindow win(1200, 700);
    // Two levels keep two answers apart: an empty outer value means the page has not closed yet,
    // an empty inner one that it closed without a file.
    std::optional<std::optional<QString>> result;
    // The coroutine reaches result and win through the lambda's captures, so the lambda has to
    // live until the task has ended. A temporary lambda would leave it with dangling references.
    auto run = [&](ImageCropPage* page) -> QCoro::Task<void> {
        result = co_await gotoPage4Result<QString>(win.root, page);
    };
    auto* page = new ImageCropPage(picked, 1.0, {.minWidth = 640, .minHeight = 640});
    auto task = run(page);
    QTest::qWait(20);
    KitWindow::settle();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(result && *result);
    // The picture allows a square of 700 pixels, its height, but the saved file measures 640, the
    // minimum given to the page.
    EXPECT_EQ(QImage(**result).size(), QSize(640, 640));
    // The page leaves the file to its caller, who has to delete it.
    QFile::remove(**result);

    auto* cancelled = new ImageCropPage(picked, 1.0, {});
    auto task2 = run(cancelled);
    KitWindow::settle();
    QTest::mouseClick(cancelled->cancelButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(task2));
    ASSERT_TRUE(result);
    // result still held the path of the first run, so an empty value here shows that cancelling
    // replaced it.
    EXPECT_FALSE(*result);
}

TEST(AvatarWidgets, AFailedCropIsToldAndReportedAndThePageStays) {
    QTemporaryDir tmp;
    QImage pic(1000, 700, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const QString picked = tmp.filePath("p.png");
    pic.save(picked);
    // A temporary folder below a plain file cannot be made, whoever runs the test.
    QFile plain(tmp.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        const char* name;
        QString tmpDir;   // a data folder whose temporary place cannot be made; none: the usual one
        bool dragAway;    // the picture moved out of the frame: nothing to crop
        QString reported; // the start of the crash report; none: nothing reported
    };
    const Case cases[] = {
        {"no temporary file", tmp.filePath("plain/sub"), false, "CropImage Error:no temporary file: "},
        {"nothing to crop", QString(), true, QString()},
    };
    for (const Case& c : cases) {
        // The call record is shared by the cases; a crash report left from the first would be
        // counted in the second.
        testsupport::services().calls.clear();
        KitWindow win(1200, 700);
        auto* page = new ImageCropPage(picked, 1.0, {.minWidth = 640, .minHeight = 640});
        // Set only after the page has closed, so it stays false as long as the page is waiting for
        // another try.
        bool closed = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await gotoPage4Result<QString>(win.root, page);
            closed = true;
        };
        auto task = run();
        // Save and the drag both need the crop view, so the test waits for it instead of for a
        // fixed time.
        ASSERT_TRUE(testenv::waitUntil([page] { return page->findChild<QWidget*>("cropView")->isVisible(); }));
        if (c.dragAway) {
            QWidget* view = page->findChild<QWidget*>("cropView");
            const QPointF from(view->width() / 2.0, view->height() / 2.0);
            // Drags from the centre to five view widths further right: in a view 400 wide, from x
            // = 200 to x = 2200. That takes the picture completely out of the frame.
            const QPointF to(from.x() + 5 * view->width(), from.y());
            QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // During a move no button changes, but the left one is still held. Without it among
            // the held buttons this would not count as a drag.
            QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            // sendEvent handles the event before it returns and does not take ownership, so events
            // on the stack will do.
            QCoreApplication::sendEvent(view, &press);
            QCoreApplication::sendEvent(view, &move);
            QCoreApplication::sendEvent(view, &release);
        }
        // The crop's file goes to the data folder's own temporary place.
        const QString oldData = AppPaths::dataDir();
        // The data folder is swapped just for the save. It is put back after settle(), once the
        // crop has had its chance to run, and before the checks, because a failing ASSERT leaves
        // the test at once.
        if (!c.tmpDir.isNull()) AppPaths::overrideDataDir(c.tmpDir);
        const int toasts = Toast::shownCount();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        KitWindow::settle();
        AppPaths::overrideDataDir(oldData);
        EXPECT_EQ(Toast::shownCount(), toasts + 1) << c.name;
        EXPECT_EQ(Toast::last().text, "图片裁剪失败，请重试") << c.name;
        EXPECT_FALSE(closed) << c.name << ": the page stays for another try or Cancel";
        EXPECT_TRUE(page->isVisible()) << c.name;
        const QStringList reports = testsupport::services().calls.filter("crash:");
        // An empty frame is the user's doing: it gets the toast but no crash report. A missing
        // temporary file gets both.
        if (c.reported.isNull()) {
            EXPECT_TRUE(reports.isEmpty()) << c.name << ": " << reports.join(" | ").toStdString();
        } else {
            ASSERT_EQ(reports.size(), 1) << c.name;
            EXPECT_TRUE(reports[0].startsWith("crash:" + c.reported)) << reports[0].toStdString();
            EXPECT_GT(reports[0].size(), QString("crash:" + c.reported).size()) << "the reason follows";
        }
        // Cancel still leaves with nothing.
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        // The coroutine writes to closed and uses win, both local to this round, so it has to end
        // before the round does.
        QCoro::waitFor(std::move(task));
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST(AvatarWidgets, TheChipsAreNamedAndExplainedInTheShownLanguage) {
    struct Case {
        const char* locale;
        QString random, upload;
    };
    const Case cases[] = {
        {"en_US", "Random avatar", "Upload avatar"},
        {"zh_CN", "随机头像", "上传头像"},
        {"zh_TW", "隨機頭像", "上傳頭像"},
    };
    for (const Case& c : cases) {
        // The language is loaded before the control is built, and each case builds a new one. A
        // change of language under a living control is not covered.
        S::load(l10n::AppLocale::fromName(QString::fromLatin1(c.locale)));
        AvatarChangeWidget w({.avatar = QString("assets/icons/ic_security.svg"), .showActions = true});
        // The chips can be null, as the upload chip is in the plain form, so this has to stop the
        // test before they are used.
        ASSERT_TRUE(w.randomChip() && w.uploadChip());
        EXPECT_EQ(w.randomChip()->accessibleName(), c.random) << c.locale;
        EXPECT_EQ(w.randomChip()->toolTip(), c.random) << c.locale;
        EXPECT_EQ(w.uploadChip()->accessibleName(), c.upload) << c.locale;
        EXPECT_EQ(w.uploadChip()->toolTip(), c.upload) << c.locale;
    }
    S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
}
