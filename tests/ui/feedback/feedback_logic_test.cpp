/*
 * Checks the feedback logic that needs neither a window nor a server: cutting text into link
 * pieces, spreading pictures over four columns, grouping attachments, and choosing a card's badges
 * and author line. The tests build their input by hand, call the functions directly and compare
 * whole lists, so the order of the results counts too. For rich text, described() flattens the
 * pieces into strings that can be read in a table.
 */
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/rich_text_links_logic.h"
#include "ui/feedback/waterfall_logic.h"

#include <gtest/gtest.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace feedback_logic_test {

using namespace rich_text_links;
using pellora::Attachment;
using pellora::FileType;

// "text|kind" per piece; plain pieces as "text|".
QStringList described(const QString& text, const std::optional<QString>& knownName = std::nullopt) {
    QStringList out;
    for (const RichPiece& p : pieces(text, knownName)) {
        QString kind;
        if (p.match) {
            switch (p.match->kind) {
            // specialIndex counts from zero and the label from one, so index 0 is written as
            // "special1".
            case LinkKind::Special: kind = QStringLiteral("special%1").arg(p.match->specialIndex + 1); break;
            case LinkKind::Url: kind = QStringLiteral("url"); break;
            case LinkKind::Email: kind = QStringLiteral("email"); break;
            case LinkKind::Phone: kind = QStringLiteral("phone"); break;
            case LinkKind::Mention: kind = QStringLiteral("mention"); break;
            case LinkKind::Hashtag: kind = QStringLiteral("hashtag"); break;
            }
        }
        out << p.text + QLatin1Char('|') + kind;
    }
    return out;
}

// The name differs from the URL, "a.name" against "a", so a mix-up of the two would show in the
// expected preview names.
Attachment att(FileType t, const QString& url) { return Attachment{url + QStringLiteral(".name"), url, t}; }

} // namespace feedback_logic_test

using namespace feedback_logic_test;

// The name a reply answers is one mention, blanks and all; without it the pattern stops at the blank.
TEST(FeedbackRichText, TheNameAReplyAnswersIsMentionedWhole) {
    const QString text = QStringLiteral("回复@Zelvo 客服:see @Ann too");
    EXPECT_EQ(described(text, QStringLiteral("Zelvo 客服")),
              QStringList({"回复|", "@Zelvo 客服|mention", ":see |", "@Ann|mention", " too|"}));
    EXPECT_EQ(described(text), QStringList({"回复|", "@Zelvo|mention", " 客服:see |", "@Ann|mention", " too|"}));
    // A known name that does not occur in the text leaves it as one plain piece.
    EXPECT_EQ(described(QStringLiteral("no name here"), QStringLiteral("Zelvo 客服")), QStringList({"no name here|"}));
}

TEST(FeedbackRichText, FindsLinksMentionsTagsAndNumbersEarlierPatternsFirst) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"", {"|"}},
        {"https://a.test/x", {"https://a.test/x|url"}},
        {"see https://www.xiaohongshu.com/user/profile/123 ok",
         {"see |", "https://www.xiaohongshu.com/user/profile/123|special1", " ok|"}},
        {"\"https://xhslink.com/abc\" and", {"\"|", "https://xhslink.com/abc|special2", "\" and|"}},
        {"\"https://a.test/q\" x", {"\"|", "https://a.test/q\"|url", " x|"}},
        {"mail ann.lee@example.com now", {"mail |", "ann.lee@example.com|email", " now|"}},
        {"#话题# and #tag", {"#话题#|hashtag", " and |", "#tag|hashtag"}},
        {"@小林 hi", {"@小林|mention", " hi|"}},
        {"https://a.test/x，好的", {"https://a.test/x，好的|url"}},
        {"https://a.test/x\u3000next", {"https://a.test/x|url", "\u3000next|"}},
        {"https://a.test/13812345678", {"https://a.test/13812345678|url"}},
        {"call 0138123456789", {"call 0|", "13812345678|phone", "9|"}},
        {"12345678901234", {"12345678901234|"}},
        {"<b>x</b>", {"<b>x</b>|"}},
        {"HTTPS://MP.WEIXIN.QQ.COM/s/abc", {"HTTPS://MP.WEIXIN.QQ.COM/s/abc|special3"}},
    };
    // The source text is also the failure message, so a broken row of the table names itself.
    for (const Case& c : cases)
        EXPECT_EQ(described(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(FeedbackRichText, TappedPiecesOpenTheirDialogs) {
    const QList<RichPiece> ps =
        pieces(QStringLiteral("https://www.xiaohongshu.com/user/profile/1 a@b.cn 13812345678 #t"));
    // The blanks between the four links are pieces as well: links sit at 0, 2, 4 and 6, blanks at
    // 1, 3 and 5. This is an ASSERT because the indexes used below need all seven.
    ASSERT_EQ(ps.size(), 7);
    const auto special = dialogFor(ps[0]);
    ASSERT_TRUE(special);
    EXPECT_EQ(special->openRow, "在小红书中打开");
    EXPECT_EQ(special->copyRow, "复制链接");
    EXPECT_TRUE(ps[0].underlined());
    // The target carries the scheme, while the piece itself shows the bare address.
    EXPECT_EQ(dialogFor(ps[2])->target, "mailto:a@b.cn");
    EXPECT_FALSE(ps[2].underlined());
    EXPECT_EQ(dialogFor(ps[4])->failurePrefix, "无法拨打电话: ");
    EXPECT_FALSE(dialogFor(ps[6])) << "a hashtag has no tap";
    EXPECT_FALSE(dialogFor(ps[1])) << "nor plain text";
}

TEST(FeedbackWaterfall, CellsGoToTheShortestColumnAndOddShapesShowSquare) {
    struct Case {
        const char* name;
        QList<double> ratios;
        // One list of picture indexes for each of the four columns, from left to right.
        std::array<QList<int>, 4> expected;
    };
    // A ratio is width over height, so in columns of equal width a picture is 1/ratio high. In "a
    // tall first" column 0 is 2 high and the next three 0.5 each, so picture 4 goes to column 1.
    // With equal heights the leftmost column wins, which puts picture 4 of "five equal" into
    // column 0.
    const std::vector<Case> cases = {
        {"one picture", {1}, {{{0}, {}, {}, {}}}},
        {"five equal", {1, 1, 1, 1, 1}, {{{0, 4}, {1}, {2}, {3}}}},
        {"a tall first", {0.5, 2, 2, 2, 2}, {{{0}, {1, 4}, {2}, {3}}}},
        {"beyond 4:1 count as square", {5, 0.2, 1, 1, 1}, {{{0, 4}, {1}, {2}, {3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waterfall::_distributeImages(c.ratios), c.expected);
    }
    // Both limits belong to the allowed range: 4 and 0.25 stay as they are, and the first values
    // beyond them become 1.
    EXPECT_EQ(waterfall::limitRatio(4), 4);
    EXPECT_EQ(waterfall::limitRatio(0.25), 0.25);
    EXPECT_EQ(waterfall::limitRatio(4.01), 1);
    EXPECT_EQ(waterfall::limitRatio(0.2), 1);
}

TEST(FeedbackWaterfall, GroupsAndTheGalleryLeaveVideosOut) {
    const QList<Attachment> list{att(FileType::img, "a"), att(FileType::vid, "v"), att(FileType::doc, "d"),
                                 att(FileType::img, "b"), att(FileType::fref, "r")};
    const waterfall::Groups g = waterfall::_categorizeAttachments(list);
    // The media are a, v and b in list order; the document and the reference go to groups of their
    // own.
    ASSERT_EQ(g.media.size(), 3);
    EXPECT_EQ(g.previews, (QStringList{"a-original.webp", "b-original.webp"}));
    EXPECT_EQ(g.refs.size(), 1);
    EXPECT_EQ(g.others.size(), 1);
    // Position 2 among the media is b. One video stands before it and has no place in the gallery,
    // so the gallery index is 2 - 1 = 1.
    EXPECT_EQ(waterfall::galleryIndex(g.media, 2), 1) << "b opens at b";
    EXPECT_EQ(waterfall::_categorizeAttachments(list).previews, g.previews) << "a new equal list repeats nothing";
    EXPECT_TRUE(waterfall::_areAttachmentsEqual(list, list));
    QList<Attachment> other = list;
    // Writing through the index detaches the copy from the shared data, so the original list keeps
    // its "b".
    other[3].fileUrl = QStringLiteral("c");
    EXPECT_FALSE(waterfall::_areAttachmentsEqual(list, other));

    waterfall::RatioCache cache;
    // Only a gets a usable ratio: 9 for b lies beyond the limit of 4, and v is not measured at
    // all, so both come out as 1.
    cache.put(waterfall::thumbnailOf("a"), 2);
    cache.put(waterfall::thumbnailOf("b"), 9);
    EXPECT_EQ(cache.ratiosOf(g.media), (QList<double>{2, 1, 1})) << "unmeasured and odd shapes are square";
}

TEST(FeedbackCard, BadgesInOrderAndTheAuthorLine) {
    pellora::Feedback bare;
    bare.author.id = QStringLiteral("u");
    EXPECT_TRUE(feedback_card::badgesOf(bare).isEmpty());
    EXPECT_EQ(feedback_card::commentCountText(bare), "");
    // The two fallbacks differ: a missing name reads "Anonymous", but the letter in the avatar is
    // "L".
    EXPECT_EQ(feedback_card::authorName(bare.author), "Anonymous");
    EXPECT_EQ(feedback_card::avatarLetter(bare.author), "L");

    pellora::Feedback full = bare;
    // Five badges come from four fields, because the mark supplies two of them, "Official" and
    // "Replied". The comment count adds no badge.
    full.pinned = true;
    full.mark = pellora::Mark{1, 1};
    full.type = pellora::FeedbackType::error;
    full.clientInfo = pellora::ClientInfo{1, "1", "p", "ANDROID"};
    full.commentCount = 1;
    QStringList texts;
    for (const auto& b : feedback_card::badgesOf(full))
        texts << b.text;
    EXPECT_EQ(texts, (QStringList{"Pinned", "Official", "Bug", "Replied", "AND"}));
    EXPECT_EQ(feedback_card::badgesOf(full).last().color, feedback_card::BadgeColor::Green);
    EXPECT_EQ(feedback_card::commentCountText(full), "1 comment");
    // The client type is compared with its case: "ANDROID" is known and becomes a green "AND",
    // while "android" is shown as given in the plain colour.
    full.clientInfo->appType = QStringLiteral("android");
    EXPECT_EQ(feedback_card::badgesOf(full).last().text, "android");
    EXPECT_EQ(feedback_card::badgesOf(full).last().color, feedback_card::BadgeColor::Plain);
    // Without the two mark badges, 5 - 2 = 3 are left: pinned, bug and client type.
    full.mark = pellora::Mark{2, std::nullopt};
    EXPECT_EQ(feedback_card::badgesOf(full).size(), 3) << "only 1 counts as a mark";

    struct Case {
        std::optional<QString> name;
        QString letter, shownName;
    };
    // A name that is present but empty stays empty instead of becoming "Anonymous", although its
    // letter falls back to "L". The emoji takes two UTF-16 units, so taking just the first QChar
    // would cut it in half.
    const std::vector<Case> cases = {{QStringLiteral("ann"), "A", "ann"},
                                     {QString(), "L", ""},
                                     {QStringLiteral("😀x"), QStringLiteral("😀"), QStringLiteral("😀x")},
                                     {QStringLiteral("小林"), QStringLiteral("小"), QStringLiteral("小林")}};
    for (const Case& c : cases) {
        pellora::Author a{QStringLiteral("u"), c.name, std::nullopt};
        EXPECT_EQ(feedback_card::avatarLetter(a), c.letter);
        EXPECT_EQ(feedback_card::authorName(a), c.shownName);
    }
    pellora::Author pictured{QStringLiteral("u"), QStringLiteral("x"), QStringLiteral("assets/icons/a.png")};
    EXPECT_FALSE(feedback_card::avatarIsPicture(pictured)) << "only http(s) pictures load";
    pictured.avatar = QStringLiteral("https://a.test/a.png");
    EXPECT_TRUE(feedback_card::avatarIsPicture(pictured));
}
