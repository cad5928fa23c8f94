/*
 * Checks how text formats turn into fonts and colours, and how labels and painted text use them.
 * fontOf and colorOf look up the current theme and language when called, so one format gives other
 * results after a switch. Labels must refresh themselves after it, while painted text is judged by
 * scanning the pixels of an off-screen image. Theme and language belong to the whole process, so
 * each test starts with a guard that puts them back.
 */
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"
#include "utils/app_locale.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace text_format_test_impl {

void loadFormatLocale(const char* name) {
    languageProvider().setValue(l10n::AppLocale::fromName(QString::fromLatin1(name)));
}

// Back to the process's starting locale and the white theme when a test ends.
struct RestoreLocaleAndTheme {
    // The order matters: the provider is given a known language and then reset, and en_US is
    // loaded straight into S last, so the strings end up in English whatever was loaded before.
    ~RestoreLocaleAndTheme() {
        loadFormatLocale("zh_CN");
        languageProvider().resetForTest();
        S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
        themeProvider().set("white");
    }
};

QImage formatCanvas(int w, int h, const QColor& bg) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, the scans below would compare against
    // noise.
    img.fill(bg);
    return img;
}

// The bounding box of the pixels that differ from the background.
QRect inkBox(const QImage& img, const QColor& bg) {
    // Starts as a null rect, which a union ignores, so the first differing pixel sets the box. An
    // image without ink gives an empty rect.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != bg) box |= QRect(x, y, 1, 1);
    return box;
}

// The pixel nearest to the format's colour, by summed channel distance.
int nearestDistance(const QImage& img, const QColor& c) {
    // Far above the largest possible distance, 3 * 255 = 765, so the first pixel always replaces
    // it.
    int best = 1 << 30;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // Red, green and blue differences are added up: (10, 20, 30) against (12, 20, 27)
            // gives 2 + 0 + 3 = 5.
            best = std::min(best, std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                                      std::abs(p.blue() - c.blue()));
        }
    return best;
}

} // namespace text_format_test_impl

using namespace text_format_test_impl;

TEST(TextFormat, FontAndColourComeFromTheRoleAndTheTheme) {
    const RestoreLocaleAndTheme restore;
    themeProvider().set("white");
    EXPECT_EQ(fontOf(textformat::headline).pixelSize(), 20);
    EXPECT_EQ(fontOf(textformat::headline).weight(), QFont::Bold);
    EXPECT_EQ(fontOf(textformat::title).pixelSize(), 15);
    EXPECT_EQ(fontOf(textformat::body).weight(), QFont::Normal);
    EXPECT_EQ(fontOf(textformat::body.bold()).weight(), QFont::Bold);
    EXPECT_EQ(fontOf(textformat::caption).pixelSize(), 12);
    EXPECT_EQ(fontOf(textformat::button).weight(), QFont::Medium);
    // Compared with the theme's own fields and not with fixed values, so a changed palette does
    // not break the test.
    EXPECT_EQ(colorOf(textformat::caption), AppTheme::current().hintColor);
    EXPECT_EQ(colorOf(textformat::body.in(TextColor::Error)), AppTheme::current().scheme.error);
    EXPECT_EQ(colorOf(textformat::body.in(ColorRole::AmountBlue)), AppTheme::color(ColorRole::AmountBlue));
    const QColor lightMain = colorOf(textformat::body);
    themeProvider().set("dblack");
    // Without this check, two themes sharing one colour would let the next line pass even if the
    // switch had no effect.
    EXPECT_NE(colorOf(textformat::body), lightMain);
    EXPECT_EQ(colorOf(textformat::body), AppTheme::current().bodyLarge.color);
}

TEST(TextFormat, ALabelFollowsThemeAndLanguageByItself) {
    const RestoreLocaleAndTheme restore;
    AppTheme::install();
    themeProvider().set("white");
    loadFormatLocale("zh_CN");
    KitWindow win(390, 800);
    QLabel* plain = themedLabel(QStringLiteral("<b>Ann</b>"), textformat::caption);
    // The text is passed as a function so the label can ask again after a language change; the
    // fixed string above keeps its wording.
    QLabel* named = themedLabel([] { return S::of().bill(); }, textformat::title.bold());
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->addWidget(plain);
    col->addWidget(named);
    gotoPage(win.root, page);
    KitWindow::settle();
    // The name contains markup on purpose: it must show as typed and not turn bold.
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), AppTheme::current().hintColor);
    EXPECT_EQ(named->font().pixelSize(), 15);
    EXPECT_EQ(named->text(), QStringLiteral("账单"));

    themeProvider().set("dblack");
    // Neither label is touched after the switch; settling gives them the chance to update
    // themselves.
    KitWindow::settle();
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), AppTheme::current().hintColor);
    EXPECT_EQ(named->palette().color(QPalette::WindowText), AppTheme::current().bodyLarge.color);
    EXPECT_NE(AppTheme::build(false).bodyLarge.color, AppTheme::current().bodyLarge.color);

    loadFormatLocale("zh_TW");
    KitWindow::settle();
    EXPECT_EQ(named->text(), QStringLiteral("帳單"));
    EXPECT_EQ(named->font().families().value(0), QStringLiteral("Noto Sans CJK TC"));
    // This label's wording does not change, yet its font must still follow the language.
    EXPECT_EQ(plain->font().families().value(0), QStringLiteral("Noto Sans CJK TC"));
    // The new family must not cost the label its size or its bold weight.
    EXPECT_EQ(named->font().pixelSize(), 15);
    EXPECT_EQ(named->font().weight(), QFont::Bold);
}

TEST(TextFormat, PaintedTextFollowsThemeAndLanguageAtPaintTime) {
    const RestoreLocaleAndTheme restore;
    AppTheme::install();
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        const QColor bg = AppTheme::current().cardColor;
        QImage img = formatCanvas(200, 30, bg);
        QPainter p(&img);
        paintText(p, QRect(0, 0, 200, 30), QStringLiteral("MMMM"), textformat::headline);
        // Painting has to be finished before the pixels are read. The limit of 6 below is the sum
        // over all three channels.
        p.end();
        // Antialiased edges blend; the glyph cores are the format's colour.
        EXPECT_LE(nearestDistance(img, colorOf(textformat::headline)), 6) << theme;
    }
    loadFormatLocale("zh_TW");
    QImage img = formatCanvas(10, 10, Qt::white);
    // Declared after the image, so the painter is destroyed first, as Qt requires.
    QPainter p(&img);
    paintText(p, QRect(0, 0, 10, 10), QStringLiteral("x"), textformat::body);
    EXPECT_EQ(fontOf(textformat::body).families().value(0), QStringLiteral("Noto Sans CJK TC"));
}

TEST(TextFormat, PaintedTextIsCutWithAnEllipsisInsideItsRect) {
    const RestoreLocaleAndTheme restore;
    themeProvider().set("white");
    const QString longText = QStringLiteral("A remark far longer than the little room the row gives it");
    // The room ends at x = 129 on a canvas 400 wide, so text running over its edge leaves ink that
    // inkBox can see.
    const QRect room(10, 5, 120, 24);
    const QColor bg = Qt::white;
    QImage img = formatCanvas(400, 34, bg);
    QPainter p(&img);
    const int shownWidth = paintText(p, room, longText, textformat::body);
    p.end();
    // Makes sure the text really is too long, as otherwise nothing would be cut.
    EXPECT_GT(textWidth(textformat::body, longText), room.width());
    EXPECT_LE(shownWidth, room.width());
    // More than half the room must be used, 60 pixels here, which rules out a text that was
    // dropped instead of shortened.
    EXPECT_GT(shownWidth, room.width() / 2);
    const QRect ink = inkBox(img, bg);
    ASSERT_FALSE(ink.isEmpty());
    // A glyph's own overhang (an "A" leans a pixel out) is not a cut text.
    EXPECT_TRUE(room.adjusted(-1, 0, 1, 0).contains(ink)) << ink.x() << "," << ink.width();

    // A text that fits is drawn whole and right-aligned at the rect's right edge.
    QImage fit = formatCanvas(400, 34, bg);
    QPainter q(&fit);
    const int w = paintText(q, room, QStringLiteral("12.50"), textformat::body, Qt::AlignRight);
    q.end();
    EXPECT_LT(w, room.width());
    const QRect inkFit = inkBox(fit, bg);
    // right() is 10 + 120 - 1 = 129, so the ink must end between 123 and 129. The slack is for the
    // blank space beside the last glyph.
    EXPECT_GE(inkFit.right(), room.right() - 6);
    EXPECT_LE(inkFit.right(), room.right());
    // The ink starts beyond x = 70, the middle of the room, so the text cannot have been drawn
    // from the left.
    EXPECT_GT(inkFit.left(), room.left() + room.width() / 2);
}
