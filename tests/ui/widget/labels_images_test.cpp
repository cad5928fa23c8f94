/*
 * Checks the small display widgets, namely tags, icons, pictures, the avatar, the money item,
 * strike-through and elided labels, by comparing their reported sizes, fonts and colours with
 * values worked out from the same font metrics and theme. Where reported values are not enough, a
 * widget is grabbed and single pixels or whole pictures are compared. Widgets whose result depends
 * on layout are first put in a shown window of a chosen width. Theme and platform brightness are
 * shared by the process, so tests that change them set them back.
 */
#include "core/server_host_config.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/kit_fixture.h"
#include "ui/parts/account/avatar_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_format.h"
#include "ui/widget/compat/compat_line_through_text.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/iconwidget/icon_widget.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/label/colored_label.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_label_widget.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace labels_images_test_impl {

// Shows a widget in a real window so that its geometry is settled once the constructor returns.
// The layout makes the window its parent, and the window deletes it, so the widget must come from
// the heap and must not outlive the host.
struct ShownHost {
    QWidget window;
    explicit ShownHost(QWidget* w, int width = 300) {
        auto* col = new QVBoxLayout(&window);
        col->addWidget(w);
        // Takes the spare height, so the widget above is not stretched to fill the 200 px window.
        col->addStretch(1);
        window.resize(width, 200);
        window.show();
        KitWindow::settle();
    }
};

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

} // namespace labels_images_test_impl

TEST(Tags, GreyTagColouredLabelAndBadge) {
    themeProvider().set("white");
    const ThemeData& t = AppTheme::current();
    ZVLabelWidget small({.text = "Refund"});
    EXPECT_EQ(small.shownFont().pixelSize(), 10);
    EXPECT_EQ(small.shownFill(), labels_images_test_impl::withAlpha(t.hintColor, 0.15));
    EXPECT_EQ(small.focusPolicy(), Qt::NoFocus);
    ZVLabelWidget large({.text = "Refund", .rightMargin = 6, .large = true});
    EXPECT_EQ(large.shownFont().pixelSize(), 14);
    // The width is the text plus 4 px of the tag's own plus the right margin of 6 passed in above.
    EXPECT_EQ(large.sizeHint().width(), QFontMetrics(large.shownFont()).horizontalAdvance("Refund") + 4 + 6);

    auto* narrow = new ZVLabelWidget({.text = "A tag with a long text"});
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(narrow);
    // Far narrower than the text needs, which forces the tag to shorten it; 0x2026 below is the
    // ellipsis character.
    host->setFixedWidth(40);
    labels_images_test_impl::ShownHost h(host, 40);
    EXPECT_TRUE(narrow->shownText().endsWith(QChar(0x2026)));

    ColoredLabel colored({.text = "Debt 30%",
                          .backgroundColor = QColor::fromRgba(0x33EB595E),
                          .margin = QMargins(0, 0, 4, 0),
                          .textStyle = TextStyle{QColor(0xFFEB595E), 11, std::nullopt}});
    // The colour is left invalid because it has no effect on the metrics.
    const QFontMetrics cfm(TextStyle{QColor(), 11, std::nullopt}.font());
    // The 4 is the right margin given above, while the 6 across and 2 down are what the label
    // itself adds around its text.
    EXPECT_EQ(colored.sizeHint(), QSize(cfm.horizontalAdvance("Debt 30%") + 6 + 4, cfm.height() + 2));

    StatusBadgeWidget badge({.text = "Running", .color = QColor(0xFF25B87A)});
    EXPECT_EQ(badge.shownText(), " Running ");
    const QFontMetrics bfm(TextStyle{QColor(), 12, std::nullopt}.font());
    EXPECT_EQ(badge.sizeHint(), QSize(bfm.horizontalAdvance(" Running ") + 16, bfm.height() + 8));
    // The badge is not in a layout, so it has to be given its preferred size before it is grabbed.
    badge.resize(badge.sizeHint());
    const QImage img = badge.grab().toImage();
    // Sampled one pixel below the top edge, in the space above the text, so the fill is read and
    // not a letter.
    EXPECT_EQ(img.pixelColor(img.width() / 2, 1).rgb(), QColor(0xFF25B87A).rgb());
}

TEST(IconWidgetTest, EmojiImageAndTheResourceFallback) {
    themeProvider().set("white");
    const QColor c(0xFF3792FA);
    IconWidget empty({.icon = QString(""), .color = c});
    ASSERT_TRUE(empty.emojiView());
    EXPECT_EQ(empty.emojiText(), QString::fromUcs4(U"\U0001F60A"));
    EXPECT_EQ(empty.emojiView()->size(), QSize(32, 32));
    EXPECT_EQ(empty.emojiView()->font().pixelSize(), 24);
    EXPECT_EQ(empty.shownBackground(), labels_images_test_impl::withAlpha(c, 0.15));
    EXPECT_EQ(empty.layout()->contentsMargins(), QMargins(8, 8, 8, 8));

    // No server has to answer: the checks concern the box and the background, and none waits for
    // the picture to arrive.
    IconWidget http({.icon = QString("http://127.0.0.1:9/plan.png"), .color = c});
    ASSERT_TRUE(http.showsImage());
    EXPECT_EQ(http.image()->size(), QSize(24, 24));
    // Behind a picture the colour is used at full strength, whereas behind an emoji it is thinned
    // to 15 %.
    EXPECT_EQ(http.shownBackground(), c);
    http.adjustSize();
    // The 24 px picture plus 16 px of padding in each direction gives 40.
    EXPECT_EQ(http.sizeHint(), QSize(40, 40));

    IconWidget none({});
    EXPECT_EQ(none.iconText(), ServerHostConfig::getResUrl("cate_phone.png"));
    // rgb() leaves out the alpha, so this compares the hue of the background and says nothing
    // about its opacity.
    EXPECT_EQ(none.shownBackground().rgb(), AppTheme::current().hintColor.rgb());

    IconWidget emoji({.icon = QString::fromUcs4(U"\U0001F697")});
    ASSERT_TRUE(emoji.emojiView());
    EXPECT_EQ(emoji.emojiText(), QString::fromUcs4(U"\U0001F697"));
    EXPECT_EQ(emoji.shownBackground(), labels_images_test_impl::withAlpha(AppTheme::current().hintColor, 0.15));
}

TEST(NetworkImageWrapperTest, VectorOrBitmapAndTheBox) {
    NetworkImageWrapper asset({.url = "assets/icons/ic_empty_list.svg", .width = 48, .height = 48});
    EXPECT_TRUE(asset.isVector());
    EXPECT_EQ(asset.size(), QSize(48, 48));
    ASSERT_TRUE(asset.isLoaded()); // asset pictures are drawn at once
    // The picture is rendered in device pixels, so a 48 px box holds an image 96 wide at a ratio
    // of 2.
    EXPECT_EQ(asset.image().width(), int(48 * asset.devicePixelRatioF()));

    // The kind is known right after construction, from the address alone, with nothing loaded yet.
    NetworkImageWrapper svg({.url = "http://127.0.0.1:9/a.svg"});
    EXPECT_TRUE(svg.isVector());
    NetworkImageWrapper png({.url = "http://127.0.0.1:9/a.png"});
    EXPECT_FALSE(png.isVector());

    // Only the height: a box of that height and unbounded width.
    auto* tall = new NetworkImageWrapper({.url = "assets/icons/ic_empty_list.svg", .height = 30});
    labels_images_test_impl::ShownHost h(tall, 300);
    EXPECT_EQ(tall->height(), 30);
    // The expanding policy should take nearly all of the 300 px window; the bound of 200 leaves
    // room for the layout's margins.
    EXPECT_GT(tall->width(), 200);
    EXPECT_EQ(tall->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(AvatarWidgetTest, RingsMakeItTwentyFourWider) {
    AvatarWidget a(64);
    // The rings add 12 px on each side: 64 + 24 = 88, and 56 + 24 = 80 below.
    EXPECT_EQ(a.size(), QSize(88, 88));
    AvatarWidget b(56);
    EXPECT_EQ(b.size(), QSize(80, 80));
    // Nobody signed in: the white disc in the middle, rings around it.
    EXPECT_TRUE(a.avatarUrl().isEmpty());
    // The rings are translucent white, so they are drawn over black, where their opacity can be
    // read straight from the pixel value.
    QWidget dark;
    dark.setStyleSheet("background: black");
    auto* inner = new AvatarWidget(64, &dark);
    dark.resize(88, 88);
    dark.setAutoFillBackground(true);
    QPalette p = dark.palette();
    p.setColor(QPalette::Window, Qt::black);
    dark.setPalette(p);
    const QImage img = dark.grab().toImage();
    // Column 44 is the middle of the 88 px width. The disc begins 12 px down, so row 14 is just
    // inside it, while rows 9 and 3 fall in the inner and outer ring.
    EXPECT_EQ(img.pixelColor(44, 14).rgb(), QColor(Qt::white).rgb()); // the disc
    const QColor innerRing = img.pixelColor(44, 9), outerRing = img.pixelColor(44, 3);
    // 255 × 0.4 = 102 and 255 × 0.2 = 51; the tolerance of 3 absorbs rounding in the blending.
    EXPECT_NEAR(innerRing.red(), 102, 3); // white at 40 % on black
    EXPECT_NEAR(outerRing.red(), 51, 3);  // white at 20 % on black
    (void)inner;
}

TEST(HeaderMoneyItem, AmountOverLabel) {
    HeaderMoneyItemWidget w({.money = 1234.5, .label = "Spending"});
    // Compared with the formatter's own output, so the test does not fix a particular number
    // format.
    EXPECT_EQ(w.moneyLabel()->text(), date_utils::formatMoney(1234.5));
    EXPECT_EQ(w.moneyLabel()->font().pixelSize(), 16);
    EXPECT_EQ(w.moneyLabel()->font().weight(), QFont::Bold);
    EXPECT_EQ(w.labelLabel()->text(), "Spending");
    EXPECT_EQ(w.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
}

TEST(LineThroughTest, AFittingTextIsStruckAcrossExactlyItsWidth) {
    themeProvider().set("white");
    auto* label = new QLabel("Lunch refund");
    auto* lt = new LineThrough(label);
    // The window is much wider than the text, so the label ends up wider than its words and a
    // strike across the whole label would be noticed.
    labels_images_test_impl::ShownHost h(lt, 400);
    const QList<QLineF> lines = lt->strikeLines();
    ASSERT_EQ(lines.size(), 1);
    // Strike lines are in the coordinates of the wrapper, so they are compared with the label's
    // geometry and not with its own origin.
    EXPECT_DOUBLE_EQ(lines[0].x1(), label->geometry().x());
    EXPECT_DOUBLE_EQ(lines[0].length(), label->fontMetrics().horizontalAdvance("Lunch refund"));
    EXPECT_LT(lines[0].length(), label->width());
    // Dividing by 2.0 keeps the half pixel for an odd height, which integer division would lose.
    EXPECT_DOUBLE_EQ(lines[0].y1(), label->geometry().y() + label->height() / 2.0);
}

TEST(LineThroughTest, StrikeColourFollowsTheBrightnessShown) {
    auto* label = new QLabel("Title");
    auto* lt = new LineThrough(label);
    labels_images_test_impl::ShownHost h(lt);
    // The first two rows set the platform brightness against the named theme, so they fail if the
    // strike follows the platform instead of the theme. 0xB3 is 179 of 255, about 70 % white.
    struct Case {
        const char* id;
        bool platformDark;
        QRgb strike;
    } cases[] = {
        {"white", true, 0xFF000000},
        {"dblack", false, 0xB3FFFFFF},
        {"", false, 0xFF000000}, // the mend: the system's light theme strikes black
        {"", true, 0xB3FFFFFF},
    };
    QImage lastShot;
    for (const Case& c : cases) {
        ThemeHelper::setPlatformDarkForTest(c.platformDark);
        // The last two rows share an id and differ in platform brightness, so passing through
        // "white" makes each following set() a real change of id. The platform flag is set first
        // so that the theme is applied with it in place.
        themeProvider().set("white");
        themeProvider().set(c.id);
        KitWindow::settle();
        EXPECT_EQ(lt->strikeColor().rgba(), c.strike) << c.id << " dark " << c.platformDark;
    }
    ThemeHelper::setPlatformDarkForTest(false);
    themeProvider().set("white");
    // Compares the drawn pictures too, since the loop above checked the reported colour and not
    // what is painted.
    const QImage light = lt->grab().toImage();
    themeProvider().set("dblack");
    const QImage dark = lt->grab().toImage();
    EXPECT_NE(light, dark);
    themeProvider().set("white");

    LineThrough second(new QLabel("Sub"), true);
    EXPECT_EQ(second.strikeColor(), AppTheme::current().bodySmall.color);
}

TEST(LineThroughTest, ElidedAndWrappedTexts) {
    auto* elided = new ElidedLabel("A long reimbursed bill title that cannot fit in the row");
    auto* lt = new LineThrough(elided);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(lt);
    // At 150 px the title cannot fit, which the assertion below confirms before the strike is
    // measured.
    labels_images_test_impl::ShownHost h(host, 150);
    ASSERT_TRUE(elided->isElided());
    QList<QLineF> lines = lt->strikeLines();
    ASSERT_EQ(lines.size(), 1);
    // text() is the shortened string with its ellipsis, so the strike must match what is visible
    // and not the full title.
    EXPECT_DOUBLE_EQ(lines[0].length(), elided->fontMetrics().horizontalAdvance(elided->text()));
    // QRect::right() is x + width - 1, so the added 1 gives the true right edge.
    EXPECT_LE(lines[0].x2(), elided->geometry().right() + 1);

    auto* wrapped = new QLabel("One two three four five six seven eight nine ten eleven twelve");
    wrapped->setWordWrap(true);
    auto* lw = new LineThrough(wrapped);
    labels_images_test_impl::ShownHost h2(lw, 160);
    lines = lw->strikeLines();
    // Where the text breaks depends on the font, so the test asks for at least two lines instead
    // of an exact number.
    ASSERT_GE(lines.size(), 2);
    for (int i = 0; i < lines.size(); ++i) {
        // Half a pixel of slack allows for fractional line widths.
        EXPECT_LE(lines[i].length(), wrapped->contentsRect().width() + 0.5);
        EXPECT_GT(lines[i].length(), 0);
        // The first line has no predecessor; each later one must lie lower, which rules out
        // strikes drawn on top of each other.
        if (i) {
            EXPECT_GT(lines[i].y1(), lines[i - 1].y1());
        }
    }
}

// The label keeps one measure of its text: a new text or a new font must measure again, or the
// label would cut (or leave uncut) a text by the width of the one before.
TEST(ElidedLabelTest, TheMeasureFollowsTheTextAndTheFont) {
    const QString shortText = QStringLiteral("Food");
    const QString longText = QStringLiteral("Breakfast at the station with the whole team");
    // The cast gives access to fullWidth() and the elision state, and returns null if the helper
    // built some other kind of label.
    auto* label = qobject_cast<ElidedLabel*>(elidedLabel(shortText, textformat::body));
    ASSERT_NE(label, nullptr);
    // Measured in the font of its format, not in the application's font.
    EXPECT_EQ(label->fullWidth(), QFontMetrics(fontOf(textformat::body)).horizontalAdvance(shortText));
    labels_images_test_impl::ShownHost h(label, 200);
    EXPECT_FALSE(label->isElided());

    const int before = label->fullWidth();
    QFont big = label->font();
    // Tripling the size makes the new width clearly different, so a measure left over from the old
    // font could not pass by chance.
    big.setPixelSize(big.pixelSize() * 3);
    label->setFont(big);
    KitWindow::settle();
    EXPECT_EQ(label->fullWidth(), QFontMetrics(big).horizontalAdvance(shortText));
    EXPECT_GT(label->fullWidth(), before);

    // Changes the text while the font stays large, so the two reasons for measuring again are
    // tested separately.
    label->setFullText(longText);
    KitWindow::settle();
    EXPECT_EQ(label->fullWidth(), QFontMetrics(big).horizontalAdvance(longText));
    EXPECT_TRUE(label->isElided());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));

    // Going back to the short text checks the other direction: the cut must be undone and text()
    // must hold the whole string, without an ellipsis.
    label->setFullText(shortText);
    KitWindow::settle();
    EXPECT_FALSE(label->isElided());
    EXPECT_EQ(label->text(), shortText);
}
