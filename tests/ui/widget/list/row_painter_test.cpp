/*
 * Paints the rowpaint primitives and the bill list delegate into small off-screen images and
 * judges them by their pixels. A test fills a canvas with a known background, draws through a
 * QPainter, ends the painter and then samples single pixels or scans a region with hasColour and
 * inkRows. Expected colours come from the current theme, which is global, so the tests hold a
 * WhiteTheme for their whole length. Smooth edges blend into the background, so text and curves
 * are compared within a tolerance.
 */
#include "bean/billlist/bill_list_model.h"
#include "ui/base/base.h"
#include "ui/parts/bill/bill_list_delegate.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace row_painter_test_impl {

// The background should be opaque: inkRows compares with it exactly, and premultiplied storage can
// round the channels of a translucent colour.
QImage canvas(int w, int h, const QColor& bg) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(bg);
    return img;
}

// The sum of the three channel differences, from 0 to 765; alpha is left out. For example, #EB595E
// against white gives 20 + 166 + 161 = 347.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether some pixel of the region is (nearly) the colour.
bool hasColour(const QImage& img, const QRect& region, const QColor& c, int tolerance = 8) {
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (distance(img.pixelColor(x, y), c) <= tolerance) return true;
    return false;
}

// The rows of pixels that hold something other than the background.
QPair<int, int> inkRows(const QImage& img, const QRect& region, const QColor& bg) {
    // Both stay -1 when the region holds no ink, so a caller can tell an empty region from ink in
    // row 0.
    int top = -1, bottom = -1;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (img.pixelColor(x, y) != bg) {
                if (top < 0) top = y;
                bottom = y;
                // One differing pixel settles the row. The scan still goes on to the next row, so
                // bottom ends at the last inked one.
                break;
            }
    return {top, bottom};
}

// The destructor puts the theme back even when a failed ASSERT leaves the test early.
struct WhiteTheme {
    WhiteTheme() { themeProvider().set("white"); }
    ~WhiteTheme() { themeProvider().set("white"); }
};

} // namespace row_painter_test_impl

using namespace row_painter_test_impl;

TEST(RowPainter, ACardRoundsOnlyTheChosenCorners) {
    const WhiteTheme theme;
    const QColor bg(0xFF102030);
    QImage img = canvas(100, 40, bg);
    QPainter p(&img);
    // The first flag rounds the top pair of corners, the second the bottom pair; a round corner
    // leaves the background visible in its outermost pixel.
    rowpaint::card(p, QRectF(0, 0, 100, 40), rowpaint::groupCorners(true, false, metrics::radius::m));
    p.end();
    const QColor card = AppTheme::current().cardColor;
    EXPECT_EQ(img.pixelColor(0, 0), bg);    // rounded top left
    EXPECT_EQ(img.pixelColor(99, 0), bg);   // rounded top right
    EXPECT_EQ(img.pixelColor(0, 39), card); // square bottom
    EXPECT_EQ(img.pixelColor(99, 39), card);
    EXPECT_EQ(img.pixelColor(50, 20), card);
}

TEST(RowPainter, AnIconDiscHoldsItsGlyphInBothStyles) {
    const WhiteTheme theme;
    const QColor bg = Qt::white;
    const QColor tint(0xFFEB595E);
    // Filled expects the glyph in the OnAccent colour on a disc of the tint; Soft expects the
    // glyph in the tint itself on a pale disc.
    for (rowpaint::DiscStyle style : {rowpaint::DiscStyle::Filled, rowpaint::DiscStyle::Soft}) {
        QImage img = canvas(40, 40, bg);
        QPainter p(&img);
        rowpaint::iconDisc(p, QRectF(0, 0, 40, 40), QStringLiteral("home"), tint, style);
        p.end();
        EXPECT_EQ(img.pixelColor(0, 0), bg) << int(style); // outside the circle
        const QColor ink = style == rowpaint::DiscStyle::Filled ? AppTheme::color(ColorRole::OnAccent) : tint;
        // This pixel is about 17.5 away from the disc's centre, within the radius of 20, and 8
        // rows above the region searched for the glyph.
        const QColor disc = img.pixelColor(20, 2); // inside the circle, outside the glyph
        EXPECT_TRUE(hasColour(img, QRect(10, 10, 20, 20), ink)) << int(style);
        if (style == rowpaint::DiscStyle::Filled) {
            EXPECT_LE(distance(disc, tint), 8);
        } else {
            EXPECT_GT(distance(disc, tint), 100); // a pale wash, not the tint itself
        }
    }
}

TEST(RowPainter, AmountsTakeTheColourOfTheirBillType) {
    const WhiteTheme theme;
    // Spend and income swap with the user's switch; the others keep their role.
    EXPECT_EQ(rowpaint::amountColor(4), AppTheme::color(ColorRole::AmountNeutral));
    EXPECT_EQ(rowpaint::amountColor(5), AppTheme::color(ColorRole::AmountBlue));
    EXPECT_EQ(rowpaint::amountColor(20), AppTheme::color(ColorRole::AmountRefund));
    // Which of the two gets which colour depends on the switch, so the test asks just that they
    // differ.
    EXPECT_NE(rowpaint::amountColor(0), rowpaint::amountColor(1));
    for (int type : {0, 1, 20}) {
        const QColor bg = Qt::white;
        QImage img = canvas(200, 30, bg);
        QPainter p(&img);
        // A returned width of at most 100 out of 200 goes with the check that the left half stays
        // empty.
        const int w = rowpaint::amount(p, QRect(0, 0, 200, 30), QStringLiteral("-88.00"), type);
        p.end();
        EXPECT_GT(w, 0);
        EXPECT_LE(w, 100);
        // Right-aligned: nothing on the left half.
        EXPECT_EQ(inkRows(img, QRect(0, 0, 100, 30), bg).first, -1);
        // Thin antialiased strokes may hold no pixel of the pure colour, hence the wider tolerance
        // of 24.
        EXPECT_TRUE(hasColour(img, QRect(100, 0, 100, 30), rowpaint::amountColor(type), 24)) << type;
    }
}

TEST(RowPainter, TitleSitsAboveSubtitleInsideTheRow) {
    const WhiteTheme theme;
    const QColor bg = Qt::white;
    QImage img = canvas(200, 56, bg);
    QPainter p(&img);
    rowpaint::titleSubtitle(p, QRect(0, 0, 200, 56), QStringLiteral("Office PC"), QStringLiteral("2026-12-15 10:00"));
    p.end();
    const auto [top, bottom] = inkRows(img, img.rect(), bg);
    // With nothing painted both rows would be -1, and the check of bottom against 52 would pass by
    // itself.
    ASSERT_GE(top, 0);
    EXPECT_GT(top, 4);
    EXPECT_LT(bottom, 52);
    EXPECT_TRUE(hasColour(img, QRect(0, 0, 200, 28), colorOf(textformat::body), 24));
    EXPECT_TRUE(hasColour(img, QRect(0, 28, 200, 28), colorOf(textformat::caption), 24));
    // The region starts at row 30, not 28, which leaves the title two rows of reach past the
    // middle. The tolerance is down to 4 so that blended caption pixels are less likely to count
    // as the title's colour.
    EXPECT_FALSE(hasColour(img, QRect(0, 30, 200, 26), colorOf(textformat::body), 4));
}

TEST(RowPainter, DividerAndFocusRingInTheThemeColours) {
    const WhiteTheme theme;
    const QColor bg(0xFF808080);
    QImage img = canvas(60, 30, bg);
    QPainter p(&img);
    rowpaint::divider(p, QRectF(10, 0, 40, 30));
    p.end();
    // Rows run from 0 to 29, so the line lies on the last one. rgb() leaves alpha out of the
    // comparison.
    EXPECT_EQ(img.pixelColor(30, 29).rgb(), QColor(AppTheme::current().dividerColor).rgb());
    EXPECT_EQ(img.pixelColor(5, 29), bg);
    EXPECT_EQ(img.pixelColor(30, 27), bg);

    QImage ring = canvas(60, 30, bg);
    QPainter q(&ring);
    rowpaint::focusRing(q, QRectF(0, 0, 60, 30), metrics::radius::s);
    q.end();
    const QColor accent = AppTheme::current().scheme.secondary;
    // The samples sit in the middle of the top and left edges, away from the rounded corners; the
    // centre pixel then shows that the inside is not filled.
    EXPECT_LE(distance(ring.pixelColor(30, 0), accent), 8);
    EXPECT_LE(distance(ring.pixelColor(0, 15), accent), 8);
    EXPECT_EQ(ring.pixelColor(30, 15), bg);

    QImage own = canvas(30, 30, bg);
    QPainter r(&own);
    // A colour in the options takes the place of the accent expected above.
    rowpaint::focusRingEllipse(r, QRectF(0, 0, 30, 30), {.color = QColor(Qt::red)});
    r.end();
    EXPECT_LE(distance(own.pixelColor(15, 1), Qt::red), 8);
    EXPECT_EQ(own.pixelColor(0, 0), bg);
}

TEST(RowPainter, BillRowsPaintTitleAndColouredAmountOnACard) {
    const WhiteTheme theme;
    // A plain item model is enough, because the delegate gets what it draws from the roles of the
    // index. The kind role tells a header from a bill, and the item's own text is the title.
    QStandardItemModel model;
    auto* header = new QStandardItem(QStringLiteral("12-15 Tuesday"));
    header->setData(BillListModel::GroupHeader, BillListModel::KindRole);
    header->setData(QStringLiteral("Out 12.00"), BillListModel::AmountRole);
    auto* bill = new QStandardItem(QStringLiteral("Lunch"));
    bill->setData(BillListModel::BillRow, BillListModel::KindRole);
    bill->setData(QStringLiteral("-12.00"), BillListModel::AmountRole);
    bill->setData(0, BillListModel::BillTypeRole);
    bill->setData(true, BillListModel::LastInGroupRole);
    model.appendRow(header);
    model.appendRow(bill);

    BillListDelegate delegate;
    QStyleOptionViewItem option;
    const QColor bg = AppTheme::current().canvasColor;
    option.rect = QRect(0, 0, 300, metrics::size::row);
    QImage img = canvas(300, metrics::size::row, bg);
    QPainter p(&img);
    delegate.paint(&p, option, model.index(1, 0));
    p.end();
    // The card is inset by space::m on the left, so m + 2 lies on the card while x = 2 still shows
    // the canvas.
    EXPECT_EQ(img.pixelColor(metrics::space::m + 2, 2), AppTheme::current().cardColor);
    EXPECT_EQ(img.pixelColor(2, 2), bg);
    // The last row of a group has round bottom corners.
    EXPECT_NE(img.pixelColor(metrics::space::m, metrics::size::row - 1), AppTheme::current().cardColor);
    EXPECT_TRUE(hasColour(img, QRect(0, 0, 150, metrics::size::row), colorOf(textformat::body), 24));
    EXPECT_TRUE(hasColour(img, QRect(150, 0, 150, metrics::size::row), rowpaint::amountColor(0), 24));

    // The header gets an image of its own, so its rect starts at 0 again. Its amount text must not
    // appear in the colour of bill type 0.
    option.rect = QRect(0, 0, 300, metrics::size::groupHeader + metrics::space::s);
    QImage head = canvas(300, option.rect.height(), bg);
    QPainter h(&head);
    delegate.paint(&h, option, model.index(0, 0));
    h.end();
    EXPECT_TRUE(hasColour(head, head.rect(), colorOf(textformat::caption), 24));
    EXPECT_FALSE(hasColour(head, head.rect(), rowpaint::amountColor(0), 24));
}
