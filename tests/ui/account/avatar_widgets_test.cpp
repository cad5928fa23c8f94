#include "generated/s.h"
#include "ui/account/avatar/avatar_change_logic.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/account/avatar/image_crop_page.h"
#include "ui/account/avatar/upload_image_tips_sheet.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace avatar_widgets_test_impl {

QString shotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

void check(QWidget* window, const QString& name) {
    const QString path = shotPath(name);
    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(window, path)), "") << path.toStdString();
}

} // namespace avatar_widgets_test_impl

using avatar_widgets_test_impl::check;

TEST(AvatarWidgets, TheControlFoldsAndReportsItsFirstAvatar) {
    KitWindow win(390, 800);
    QStringList changes;
    auto* w = new AvatarChangeWidget({.onChanged = [&](const QString& u) { changes << u; }});
    gotoPage(win.root, w);
    KitWindow::settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(w->uploadChip()) << "the sign-up form offers no upload";
    QTest::mouseClick(w->avatarView()->parentWidget(), Qt::LeftButton);
    EXPECT_EQ(changes.size(), 2);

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
            win.nav->pop();

            auto* crop = new ImageCropPage(picked, 1.0, {.minWidth = 640, .minHeight = 640});
            gotoPage(win.root, crop);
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
    std::optional<std::optional<QString>> result;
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
    EXPECT_EQ(QImage(**result).size(), QSize(640, 640));
    QFile::remove(**result);

    auto* cancelled = new ImageCropPage(picked, 1.0, {});
    auto task2 = run(cancelled);
    KitWindow::settle();
    QTest::mouseClick(cancelled->cancelButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(task2));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}
