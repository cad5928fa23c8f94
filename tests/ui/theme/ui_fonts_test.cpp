/*
 * Compares the cut-down text faces of the regions with the whole Noto Sans CJK faces: the
 * characters they hold, the room texts take, the glyph outlines and their place in the family
 * list. The helpers gather characters from the JSON message tables and build fonts with fallback
 * switched off, so that a missing glyph shows up as missing. The last test works on private
 * fontconfig configurations and checks what adding a folder reports and which files are then
 * matched. The tests need the built faces and the whole faces to be installed where Qt finds them.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/ui_fonts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainterPath>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace ui_fonts_test_impl {

// Walks the JSON depth first and keeps the characters of string values; object keys, numbers,
// booleans and nulls add nothing. Going through UCS-4 joins surrogate pairs, so an emoji counts as
// one character and not as two halves.
void collect(const QJsonValue& v, std::set<char32_t>& out) {
    if (v.isString()) {
        for (char32_t c : v.toString().toUcs4())
            out.insert(c);
    } else if (v.isObject()) {
        for (const QJsonValue& x : v.toObject())
            collect(x, out);
    } else if (v.isArray()) {
        for (const QJsonValue& x : v.toArray())
            collect(x, out);
    }
}

// Every character of one message table.
std::set<char32_t> tableCharacters(const QString& path) {
    QFile f(path);
    std::set<char32_t> out;
    // A file that cannot be opened gives an empty set, and so does one whose JSON does not parse
    // to an object.
    if (!f.open(QIODevice::ReadOnly)) return out;
    collect(QJsonDocument::fromJson(f.readAll()).object(), out);
    return out;
}

QFont faceOnly(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // Without this Qt would borrow glyphs the family lacks from other faces, and the measurements
    // would no longer be about this face alone.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// The family that draws the first glyph of `text` laid out in `font`.
QString drawingFamily(const QString& text, const QFont& font) {
    // Glyph runs exist only once the text has been laid out, hence the begin, line and end steps.
    // With font merging a text may split into runs from several faces; the first one decides, and
    // a text without runs gives an empty name.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

// The outline of a character in a face, at 100 px.
QPainterPath outline(const QString& family, char16_t c) {
    // Takes a single UTF-16 unit, so characters beyond U+FFFF cannot be asked for. A face that
    // yields no glyph index gives an empty path.
    const QRawFont raw = QRawFont::fromFont(faceOnly(family, 100, QFont::Normal));
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
    return glyphs.isEmpty() ? QPainterPath() : raw.pathForGlyph(glyphs.first());
}

// An empty fontconfig configuration that keeps its scans in `cacheDir`.
FcConfig* freshConfig(const QString& cacheDir) {
    // Starts without fonts, so a later match can only find what the test itself has added,
    // whatever the machine has installed. The caller owns the result and has to release it with
    // FcConfigDestroy().
    FcConfig* config = FcConfigCreate();
    const QByteArray xml =
        "<?xml version='1.0'?><fontconfig><cachedir>" + QFile::encodeName(cacheDir) + "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue);
    return config;
}

} // namespace ui_fonts_test_impl

using namespace ui_fonts_test_impl;

// The program's own texts never reach past the cut to the whole face.
TEST(UiFonts, EveryCharacterOfTheMessageTablesIsInEachRegionsCut) {
    // Without faces or tables the loops below would have nothing to compare and the test would
    // pass on nothing, so both are asserted first.
    ASSERT_FALSE(ui_fonts::folder().isEmpty()) << "the text faces were not built";
    const QDir data(QStringLiteral(ZELVO_SOURCE_DIR "/src/generated/data"));
    const QStringList tables = data.entryList({QStringLiteral("*.json")});
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& region : {QStringLiteral("SC"), QStringLiteral("TC"), QStringLiteral("HK")}) {
        const QString family = ui_fonts::familyFor(region);
        ASSERT_EQ(family, QStringLiteral("Zelvo UI ") + region);
        for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
            // Each table is checked in six faces, three regions by two weights, since a character
            // could be present in the regular cut and absent from the bold one.
            const QFontMetricsF metrics(faceOnly(family, 14, weight));
            const QFontMetricsF whole(faceOnly(QStringLiteral("Noto Sans CJK ") + region, 14, weight));
            for (const QString& table : tables) {
                for (char32_t c : tableCharacters(data.filePath(table))) {
                    // What the whole face lacks (emoji) comes from the faces after it in both cases.
                    if (!whole.inFontUcs4(c)) continue;
                    EXPECT_TRUE(metrics.inFontUcs4(c)) << family.toStdString() << " " << weight << " lacks U+"
                                                       << std::hex << uint(c) << " of " << table.toStdString();
                }
            }
        }
    }
}

// The cut keeps the whole face's glyphs and metrics: texts take the same room in both.
TEST(UiFonts, TextsMeasureTheSameAsInTheWholeFace) {
    const QStringList texts = {QStringLiteral("首页 账单 预算 统计"), QStringLiteral("Add a new bill"),
                               QStringLiteral("¥1,234.56 -0.01"),     QStringLiteral("「设置」、（资产）…"),
                               QStringLiteral("記帳 帳本 資產"),      QStringLiteral("2026-12-16 08:30")};
    for (const QString& region : {QStringLiteral("SC"), QStringLiteral("TC")}) {
        const QString cut = ui_fonts::familyFor(region);
        // An empty family name would make Qt choose some default face, and the comparison would be
        // about that one.
        ASSERT_FALSE(cut.isEmpty());
        for (int size : {12, 14, 17, 24}) {
            for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
                // Both fonts are built alike and without merging, so a glyph absent from the cut
                // cannot be measured from a borrowed face.
                const QFontMetricsF a(faceOnly(cut, size, weight));
                const QFontMetricsF b(faceOnly(QStringLiteral("Noto Sans CJK ") + region, size, weight));
                // EXPECT_DOUBLE_EQ allows only a few units in the last place, so even a small
                // fraction of a pixel fails. Ascent and descent are checked besides the widths, as
                // a difference there would shift lines whose widths agree.
                EXPECT_DOUBLE_EQ(a.ascent(), b.ascent()) << region.toStdString() << " " << size;
                EXPECT_DOUBLE_EQ(a.descent(), b.descent()) << region.toStdString() << " " << size;
                EXPECT_DOUBLE_EQ(a.height(), b.height()) << region.toStdString() << " " << size;
                for (const QString& t : texts)
                    EXPECT_DOUBLE_EQ(a.horizontalAdvance(t), b.horizontalAdvance(t))
                        << t.toStdString() << " at " << size << " weight " << weight;
            }
        }
    }
}

// Each cut draws its region's forms of the Han characters, as the whole face of that region does.
TEST(UiFonts, EachCutHasTheGlyphFormsOfItsRegion) {
    for (const QString& region : {QStringLiteral("SC"), QStringLiteral("TC"), QStringLiteral("HK")}) {
        const QString cut = ui_fonts::familyFor(region);
        for (char16_t c : {u'令', u'账', u'設', u'保'}) {
            // Checked for emptiness before comparing: if both faces lacked the character, two
            // empty paths would be equal and prove nothing.
            const QPainterPath a = outline(cut, c);
            ASSERT_FALSE(a.isEmpty()) << region.toStdString();
            EXPECT_EQ(a, outline(QStringLiteral("Noto Sans CJK ") + region, c)) << region.toStdString();
        }
    }
    // 令 and 保 are drawn apart in the regions.
    EXPECT_NE(outline(QStringLiteral("Zelvo UI SC"), u'令'), outline(QStringLiteral("Zelvo UI TC"), u'令'));
    // Equality with the whole face could not show that two regions really differ; these unequal
    // pairs do.
    EXPECT_NE(outline(QStringLiteral("Zelvo UI TC"), u'保'), outline(QStringLiteral("Zelvo UI HK"), u'保'));
}

TEST(UiFonts, TheCutLeadsTheFamiliesOfEachLocale) {
    const struct {
        const char* locale;
        const char* cut;
        const char* whole;
    } cases[] = {{"en", "Zelvo UI SC", "Noto Sans CJK SC"},
                 {"zh_CN", "Zelvo UI SC", "Noto Sans CJK SC"},
                 {"zh_TW", "Zelvo UI TC", "Noto Sans CJK TC"},
                 {"zh_HK", "Zelvo UI HK", "Noto Sans CJK HK"}};
    for (const auto& c : cases) {
        const QStringList families = appFontFamilies(QString::fromLatin1(c.locale));
        // indexOf() gives -1 for a missing family, and cut + 1 would then point at the first
        // entry, so the position is asserted before it is used.
        const qsizetype cut = families.indexOf(QString::fromLatin1(c.cut));
        ASSERT_GE(cut, 0) << c.locale;
        // Qt tries the families in order, so the whole face right behind the cut supplies what the
        // cut lacks in the same regional forms. value() returns an empty string past the end,
        // which fails the check instead of reading out of range.
        EXPECT_EQ(families.value(cut + 1), QString::fromLatin1(c.whole)) << c.locale;
        EXPECT_TRUE(families.endsWith(QStringLiteral("Noto Color Emoji"))) << c.locale;
    }
}

// A character no text of the program has (a user's remark, say) is drawn by the whole face.
TEST(UiFonts, ACharacterOutsideTheCutComesFromTheWholeFace) {
    QFont font;
    // This font keeps font merging on, unlike those of faceOnly(), because the fallback between
    // faces is the thing under test.
    font.setFamilies(appFontFamilies(QStringLiteral("zh_CN")));
    font.setPixelSize(14);
    const QString rare = QString::fromUcs4(U"\U00009F98"); // 龘
    // The precondition of the test: were the character ever part of the cut, the next check would
    // no longer exercise the fallback.
    ASSERT_FALSE(
        QFontMetricsF(faceOnly(ui_fonts::familyFor(QStringLiteral("SC")), 14, QFont::Normal)).inFontUcs4(0x9F98));
    EXPECT_EQ(drawingFamily(rare, font), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(drawingFamily(QStringLiteral("账单"), font), QStringLiteral("Zelvo UI SC"));
}

// The start-up worker hands the folder to fontconfig; the program then takes a region's family
// from there only where both weights came with it, and registers the faces itself otherwise.
TEST(UiFonts, TheFolderGivesFontconfigTheFamiliesWithBothWeights) {
    const QString folder = ui_fonts::folder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir cache;
    FcConfig* config = freshConfig(cache.path());
    QStringList families = ui_fonts::ui_fonts_impl::addFolder(config, folder);
    // Sorted so that the check does not depend on the order in which the folder was scanned.
    families.sort();
    EXPECT_EQ(families, (QStringList{"Zelvo UI HK", "Zelvo UI SC", "Zelvo UI TC"}));
    for (const auto& [name, weight, file] : {std::tuple{"Zelvo UI TC", FC_WEIGHT_BOLD, "ZelvoUITC-Bold.otf"},
                                             std::tuple{"Zelvo UI HK", FC_WEIGHT_REGULAR, "ZelvoUIHK-Regular.otf"}}) {
        FcPattern* want = FcPatternCreate();
        FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
        FcPatternAddInteger(want, FC_WEIGHT, weight);
        FcResult result = FcResultNoMatch;
        // FcFontMatch() returns the closest font, not necessarily an equal one, so getting a
        // result says little. The file path below shows that family and weight led to the right
        // face.
        FcPattern* got = FcFontMatch(config, want, &result);
        // The string belongs to the matched pattern and is not freed here; it has to be read
        // before that pattern is destroyed.
        FcChar8* path = nullptr;
        ASSERT_TRUE(got && FcPatternGetString(got, FC_FILE, 0, &path) == FcResultMatch) << name;
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(path)), folder + "/" + file) << name;
        // The match result is a pattern of its own, so it is released as well as the request.
        FcPatternDestroy(got);
        FcPatternDestroy(want);
    }
    FcConfigDestroy(config);

    // A folder with one weight of one family: the regular HK face without its bold partner.
    QTemporaryDir regularOnly;
    ASSERT_TRUE(QFile::copy(folder + "/ZelvoUIHK-Regular.otf", regularOnly.filePath("ZelvoUIHK-Regular.otf")));
    // The earlier configuration is gone and a new one starts without its fonts, so families added
    // before cannot count towards this result. The cache directory is shared between the two.
    config = freshConfig(cache.path());
    // Half a family is not reported, and a folder that does not exist gives an empty list as well.
    EXPECT_TRUE(ui_fonts::ui_fonts_impl::addFolder(config, regularOnly.path()).isEmpty());
    EXPECT_TRUE(ui_fonts::ui_fonts_impl::addFolder(config, regularOnly.filePath("missing")).isEmpty());
    FcConfigDestroy(config);
}
