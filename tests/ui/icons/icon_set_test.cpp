/*
 * Checks that icon glyphs come from the font in the wanted size and colour, and that asset names
 * used in the sources have a picture. The drawing tests render to an image and count or sample its
 * pixels with two helpers, so no stored reference pictures are needed. The theme is global to the
 * process, so tests that switch to the dark one set it back to "white". Sharpness at a screen
 * scale of 2 is tested by starting this same program again as a child, because Qt takes the scale
 * factor from the environment at startup.
 */
#include "support/test_env.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace icon_set_test_impl {

// Counts pixels that are more than half opaque, so faint anti-aliased edges are left out. An empty
// or fully transparent picture gives 0.
int inkPixels(const QImage& img) {
    int n = 0;
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAlpha(a.pixel(x, y)) > 128;
    return n;
}

// The colour of the most opaque pixel.
QColor inkColor(const QImage& img) {
    // In this format the colour is not multiplied by the alpha, so it can be compared directly
    // with the requested tint.
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, and the comparison is strict, so the first of several equally
    // opaque pixels wins. A picture without ink returns black.
    QRgb best = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(a.pixel(x, y)) > qAlpha(best)) best = a.pixel(x, y);
    return QColor::fromRgb(qRed(best), qGreen(best), qBlue(best));
}

} // namespace icon_set_test_impl

using namespace icon_set_test_impl;

TEST(IconSet, FontLoadsAndCodePointsComeFromTheFontPackage) {
    ASSERT_TRUE(IconSet::ensureFont());
    EXPECT_FALSE(IconSet::family().isEmpty());
    EXPECT_EQ(IconSet::codePoint("close"), char32_t(0xe5cd));
    EXPECT_EQ(IconSet::codePoint("check_circle"), char32_t(0xe86c));
    // An unknown name gives an empty result and no replacement glyph, which the asset checks below
    // rely on.
    EXPECT_FALSE(IconSet::codePoint("no_such_glyph_here"));
}

TEST(IconSet, GlyphIsDrawnTintedAtSizeTimesRatio) {
    const QImage one = IconSet::render("close", 24, QColor(0xFF102030), 1);
    const QImage two = IconSet::render("close", 24, QColor(0xFF102030), 2);
    EXPECT_EQ(one.size(), QSize(24, 24));
    EXPECT_EQ(two.size(), QSize(48, 48));
    // The picture carries its ratio, so its 48 pixels still take up 24 logical units when drawn.
    EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_GT(inkPixels(one), 20);
    EXPECT_GT(inkPixels(two), 3 * inkPixels(one)); // four times the area, not a scaled-up blur
    EXPECT_EQ(inkColor(one), QColor(0xFF102030));
}

TEST(IconSet, AssetNamesMapToGlyphsWhateverTheirFolder) {
    for (const char* name :
         {"assets/icons/ic_checkbox_on.svg", "assets/icons/ic_checkbox_off.svg", "assets/icons/ic_empty_list.svg",
          "assets/icons/ic_main_empty.svg", "assets/icons/ic_sort_drag_handle.svg", "cateic_yinshi.png",
          "asset_cash.png", "bank_icbc.png", "ic_cate2_ditie2.png", "import_alipay.png", "book_type_1.png"}) {
        SCOPED_TRACE(name);
        const auto a = IconSet::asset(name);
        ASSERT_TRUE(a);
        // Two steps have to succeed: the name leads to an entry, and the glyph named by that entry
        // exists in the font. A misspelt glyph in the table fails only here.
        EXPECT_TRUE(IconSet::codePoint(a->glyph));
    }
    EXPECT_EQ(IconSet::asset("assets/icons/ic_checkbox_on.svg")->size, 18);
    EXPECT_FALSE(IconSet::asset("assets/icons/ic_not_there.svg"));
}

// A named role is looked up in the theme passed in, not in the current one. A value starting with
// "#" is taken as the colour itself, and "own" gives an invalid colour.
TEST(IconSet, RoleColoursFollowTheTheme) {
    const ThemeData light = AppTheme::build(false), dark = AppTheme::build(true);
    EXPECT_EQ(IconSet::roleColor("hint", light), light.hintColor);
    EXPECT_EQ(IconSet::roleColor("secondary", dark), dark.scheme.secondary);
    EXPECT_FALSE(IconSet::roleColor("own", light).isValid());
    EXPECT_EQ(IconSet::roleColor("#FF9800", dark), QColor(0xFFFF9800));
}

TEST(IconSet, CacheDrawsMappedAssetsAndACrossedBoxForOthers) {
    QTemporaryDir dir;
    NetworkImageCache cache(dir.path());
    QImage mapped, missing;
    cache.load(ImageRequest("assets/icons/ic_empty_list.svg", QSize(64, 64)), nullptr,
               [&](const QImage& i) { mapped = i; });
    // Checked right after load() with no event loop in between, so pictures for asset names have
    // to be delivered before the call returns.
    ASSERT_FALSE(mapped.isNull());
    EXPECT_EQ(mapped.size(), QSize(64, 64));
    EXPECT_EQ(inkColor(mapped), AppTheme::current().hintColor);

    // The role colour is the tint, so a theme change gives a picture of the new colour.
    themeProvider().set("dblack");
    QImage darkPic;
    cache.load(ImageRequest("assets/icons/ic_empty_list.svg", QSize(64, 64)), nullptr,
               [&](const QImage& i) { darkPic = i; });
    // Name and size are the same as in the first request, so a cache that ignored the tint would
    // hand back the light picture here.
    EXPECT_EQ(inkColor(darkPic), AppTheme::build(true).hintColor);
    themeProvider().set("white");

    cache.load(ImageRequest("assets/icons/ic_unmapped_thing.png", QSize(30, 20)), nullptr,
               [&](const QImage& i) { missing = i; });
    ASSERT_FALSE(missing.isNull());
    EXPECT_EQ(missing.size(), QSize(30, 20));
    const QImage argb = missing.convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(qAlpha(argb.pixel(0, 10)), 0);  // the box's side
    EXPECT_GT(qAlpha(argb.pixel(15, 10)), 0); // the crossing
    // On a 30 by 20 picture one diagonal passes x = 8 at about y = 5 and the other at about y =
    // 15, so y = 2 lies clear of both and below the top edge.
    EXPECT_EQ(qAlpha(argb.pixel(8, 2)), 0);   // empty between the lines
}

// Every "assets/..." name written in the sources must have a picture, so a screen that names a
// new one adds it to the table.
TEST(IconSet, EveryAssetNameInTheSourcesResolves) {
    // The path is fixed when the test is built, so the source tree has to be present where it
    // runs.
    const QString src = QDir(QStringLiteral(ZELVO_TEST_DATA_DIR "/../../src")).absolutePath();
    ASSERT_TRUE(QDir(src).exists()) << src.toStdString();
    const QRegularExpression lit(QStringLiteral("\"(assets/[^\"\\s]+)\""));
    // Names are collected and reported together, so one run lists every missing picture with its
    // file.
    QStringList unresolved;
    int seen = 0;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text;
        // Only lines that begin with // are dropped; a name in a comment behind code still counts.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("//"))) text += line + QLatin1Char('\n'); // code, not comments
        for (auto m = lit.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (name.endsWith(QLatin1Char('/'))) continue; // a folder joined with a name later
            ++seen;
            // A name resolves in either of two ways: through the icon table, or as a file compiled
            // into the program's resources.
            if (!IconSet::asset(name) && !QFile::exists(QStringLiteral(":/") + name))
                unresolved << QDir(src).relativeFilePath(path) + QStringLiteral(": ") + name;
        }
    }
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(QLatin1Char('\n')).toStdString();
    // Without this a wrong folder or pattern would find no names and the test would pass without
    // having checked any.
    EXPECT_GE(seen, 2); // the check box's pictures at least
}

// The same view is grabbed before and after the change, so it has to pick up the new theme by
// itself. No colour is given to it, and it then uses the theme's hint colour.
TEST(IconSet, IconViewRecoloursOnThemeChange) {
    themeProvider().set("white");
    IconView v({.glyph = "search", .size = 24});
    const QColor light = inkColor(v.grab().toImage());
    themeProvider().set("dblack");
    const QColor dark = inkColor(v.grab().toImage());
    themeProvider().set("white");
    EXPECT_EQ(light, AppTheme::build(false).hintColor);
    EXPECT_EQ(dark, AppTheme::build(true).hintColor);
}

// Run only in a child process at QT_SCALE_FACTOR=2 (below): the 24 px icon on screen is the glyph
// drawn at 48 device pixels, pixel for pixel.
ZELVO_CHILD_TEST(IconSet, ChildRunAtScaleTwo) {
    QWidget host;
    // A solid white ground makes the grabbed picture comparable with the white image that the
    // glyph is painted on below.
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    auto* v = new IconView({.glyph = "check_circle", .size = 24, .color = QColor(Qt::black)}, &host);
    host.resize(24, 24);
    host.show();
    QCoreApplication::processEvents();
    // Stops here when the scale factor did not take effect, since the pixel comparison would mean
    // nothing at another scale.
    ASSERT_DOUBLE_EQ(host.devicePixelRatioF(), 2.0);
    const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage want(48, 48, QImage::Format_RGB32);
    want.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&want);
        // Asked for at 48 with ratio 1, the glyph is drawn one to one with no scaling, which makes
        // it the measure for the 24 px icon on screen.
        QImage g = IconSet::render("check_circle", 48, Qt::black, 1);
        p.drawImage(0, 0, g);
    }
    ASSERT_EQ(shown.size(), want.size());
    // Differences are summed up, so a failure gives one number and not up to 2,304 messages.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            differing += shown.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also be equal, so the glyph must have real ink.
    EXPECT_GT(inkPixels(IconSet::render("check_circle", 48, Qt::black, 1)), 200);
    (void)v;
}

TEST(IconSet, KitIconIsSharpAtScaleTwo) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    // Names the one test that the child process is allowed to run; the arguments passed below
    // select the same one.
    env.insert(testenv::kChildTestVariable, "IconSet.ChildRunAtScaleTwo");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), testenv::childTestArguments("IconSet.ChildRunAtScaleTwo"));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A run whose filter matches no test also exits with 0, so the output must say that one test
    // really passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
