// Demo records of the feedback service: public feedback of every type and shape, staff replies,
// pictures of varied shapes, and one record of the demo user's own.
#include "standin_feedback.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace feedback_seeds_impl {

using standin::Json;
using standin::Store;

// A picture of the given shape: a tinted field with a disc, stored as PNG; its address.
std::string picture(Store& s, const std::string& name, int w, int h, int hue) {
    // The format has no alpha channel, so the field fills the whole picture.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue % 360, 90, 235));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The disc's hue lies 40 degrees further round the colour wheel; the remainder keeps it in 0
    // to 359, so a hue of 330 gives 10.
    p.setBrush(QColor::fromHsv((hue + 40) % 360, 160, 200));
    // The disc is half as wide as the shorter side and centred: at 1000 x 200 it measures 100 and
    // sits at (450, 50).
    const int d = std::min(w, h) / 2;
    p.drawEllipse(QRect((w - d) / 2, (h - d) / 2, d, d));
    p.end();
    // The address starts with the mark "@BASE@" in place of a host and port, so the stored record
    // does not depend on the port of this run.
    return "@BASE@" + standin::putPelloraFile(s, name + ".png", standin::imageBytes(img));
}

// The name is what the record shows and need not match the stored file: one square picture serves
// as csv.png, detail.png and totals.png. Attachments of other types are written out in the seeds
// themselves.
Json image(const std::string& url, const std::string& name) {
    return Json{{"fileName", name}, {"fileUrl", url}, {"fileType", "IMG"}};
}

// Just appType differs between records. The device keys are present with null values rather than
// left out.
Json client(const std::string& type) {
    return Json{{"appVersionCode", 1400},
                {"appVersionName", "4.3.7"},
                {"appPackage", "com.ravodudiza.zelvo"},
                {"appType", type},
                {"deviceModel", nullptr},
                {"deviceBrand", nullptr},
                {"deviceSysVersion", nullptr},
                {"deviceSysVersionInt", nullptr}};
}

// With avatar false the address is ignored and the key holds null, so callers can pass the same
// picture for everyone.
Json author(const std::string& id, const char* name, bool avatar, const std::string& avatarUrl) {
    // A null name becomes JSON null, a record without a user name. The test is needed because
    // building a string from a null pointer is undefined.
    Json a{{"id", id}, {"username", name ? Json(name) : Json(nullptr)}};
    a["avatar"] = avatar ? Json(avatarUrl) : Json(nullptr);
    return a;
}

} // namespace feedback_seeds_impl

namespace standin {

// Fills an empty feedback table in one go: pictures first, since the records hold their addresses,
// then the records, then the comments, which need the records' ids, and last the demo user's own
// record. nowMs is in milliseconds, and the times of the records are counted back from it.
void seedDemoFeedback(Store& s, const std::string& demoUid, const std::string& demoName, long long nowMs) {
    ensureFeedbackSchema(s);
    // A single row of any kind ends the seeding here, so a restart on the same database adds no
    // second set and draws no pictures again.
    if (s.queryOne("SELECT 1 FROM pellora_feedback LIMIT 1").has_value()) return;
    // One face is shared by every seeded author who has an avatar.
    const std::string face = feedback_seeds_impl::picture(s, "avatar-lin", 96, 96, 200);
    // The number after each picture is its width divided by its height, from 1000 / 200 = 5 down
    // to 200 / 1000 = 0.2, to give the display very wide, very tall and even shapes.
    const std::string wide = feedback_seeds_impl::picture(s, "wide-receipt", 1000, 200, 20);       // 5
    const std::string tall = feedback_seeds_impl::picture(s, "tall-receipt", 200, 1000, 120);      // 0.2
    const std::string half = feedback_seeds_impl::picture(s, "half-screen", 400, 800, 260);        // 0.5
    const std::string square = feedback_seeds_impl::picture(s, "square-chart", 600, 600, 300);     // 1
    const std::string landscape = feedback_seeds_impl::picture(s, "landscape-list", 800, 400, 60); // 2
    // In milliseconds, like nowMs.
    const long long hour = 3'600'000;

    // The seeds below are filled in by position, so the order of these fields must match their
    // braces.
    struct Seed {
        const char* content;
        const char* type;
        // Passed on as written: one seed has it in lower case, the others in upper case.
        const char* appType;
        // Null for a record whose author has no name.
        const char* name;
        bool avatar;
        bool pinned;
        // JSON null, not an empty array, when a seed has no attachments.
        Json attachments;
    };
    // The order carries meaning. The position sets each record's author id, status, read count and
    // whether comments are allowed, and the comments further down pick records 0, 1, 3 and 6 by
    // index. Add new seeds at the end, or adjust those indexes.
    const std::vector<Seed> seeds = {
        {"Welcome to the new feedback board. Tell us what works and what does not: every record is read by the "
         "team. Release notes: https://www.zelvo.invalid/changelog",
         "NOTICE", "WEB", "Zelvo team", true, true, nullptr},
        {"同步偶尔很慢，尤其是账单很多的时候。截图见下 #同步#", "ERROR", "ANDROID", "小林", true, true,
         Json::array(
             {feedback_seeds_impl::image(wide, "sync-wide.png"), feedback_seeds_impl::image(tall, "sync-tall.png")})},
        {"Could the budget card show the days left in the month?", "ADVICE", "IOS", "maria", false, false, nullptr},
        {"How do I move bills between two books? @客服 please help", "ASK", "WINDOWS", "Tom", false, false, nullptr},
        {"导出 CSV 后中文乱码，用 Excel 打开的。联系邮箱 user.help@example.com", "ERROR", "LINUX", "阿明", false, false,
         Json::array({feedback_seeds_impl::image(square, "csv.png")})},
        {"Dark theme is lovely. A pure black option for OLED screens would be even better.", "ADVICE", "android",
         nullptr, false, false, nullptr},
        {"账户余额和实际不一致，急！手机 13812345678", "HELP", "HARMONY", "陈先生", true, false,
         Json::array({feedback_seeds_impl::image(half, "balance.png"),
                      feedback_seeds_impl::image(landscape, "list.png"),
                      feedback_seeds_impl::image(square, "detail.png")})},
        {"A shared book lost its cover after I renamed it.", "ERROR", "MINI", "jun", false, false, nullptr},
        {"看到一个很好的记账方法 https://www.xiaohongshu.com/user/profile/5f0000000000000000000001 大家可以参考",
         "OTHER", "MAC", "小红", false, false, nullptr},
        {"Recurring bills on the last day of the month skip February.", "ERROR", "IOS", "Sam", false, false, nullptr},
        {"希望能有按标签的年度报表。", "ADVICE", "ANDROID", "王", false, false,
         Json::array({feedback_seeds_impl::image(landscape, "a.png"), feedback_seeds_impl::image(landscape, "b.png"),
                      feedback_seeds_impl::image(landscape, "c.png"), feedback_seeds_impl::image(landscape, "d.png"),
                      feedback_seeds_impl::image(landscape, "e.png")})},
        {"The statistics page is great, thanks!", "OTHER", "WEB", "Priya", false, false, nullptr},
        {"微信公众号的文章里提到的功能在哪里？https://mp.weixin.qq.com/s/AbCdEf123", "ASK", "ANDROID", "李雷", false,
         false, nullptr},
        {"Screenshot of the odd layout on a small window attached.", "ERROR", "LINUX", "ola", false, false,
         Json::array({feedback_seeds_impl::image(tall, "narrow.png"),
                      Json{{"fileName", "screen-recording.mp4"},
                           {"fileUrl", "@BASE@pellora/files/screen-recording.mp4"},
                           {"fileType", "VID"}}})},
        {"Import from my bank's CSV fails on the date column. The file format is described in the attached "
         "document.",
         "HELP", "WINDOWS", "Kim", false, false,
         Json::array({Json{{"fileName", "bank-format.pdf"},
                           {"fileUrl", "https://www.zelvo.invalid/docs/bank-format.pdf"},
                           {"fileType", "DOC"}},
                      Json{{"fileName", "Import guide"},
                           {"fileUrl", "https://help.zelvo.invalid/import.html"},
                           {"fileType", "FREF"}}})},
        {"请问会员可以几台设备同时登录？", "ASK", "IOS", "韩梅梅", true, false, nullptr},
        {"Reminder notifications arrive twice.", "ERROR", "ANDROID", "Leo", false, false, nullptr},
        {"抖音上看到的教程 https://v.douyin.com/abc123/ 跟着做了一遍", "OTHER", "ANDROID", "张三", false, false,
         nullptr},
        {"A widget for the desktop would help me record faster.", "ADVICE", "WINDOWS", "Nina", false, false, nullptr},
        {"分类图标能不能自定义颜色？#分类#", "ADVICE", "HARMONY", "周", false, false, nullptr},
        {"The keyboard shortcut to add a bill stopped working after the update.", "ERROR", "LINUX", "Ahmed", false,
         false, nullptr},
        {"知乎上的讨论 https://www.zhihu.com/question/123456 很有意思", "OTHER", "WEB", "小周", false, false, nullptr},
        {"Is there a way to hide an account from the totals?", "ASK", "MAC", "Eva", false, false,
         Json::array({feedback_seeds_impl::image(square, "totals.png")})},
        {"微博上有人分享了预算模板 https://weibo.com/123456/abcdef", "OTHER", "ANDROID", "赵", false, false, nullptr},
        {"Thank you for the quick fix of the sync issue last week!", "OTHER", "IOS", "Chris", false, false, nullptr},
    };
    // Ids in seed order, so ids[3] belongs to the fourth seed.
    std::vector<std::string> ids;
    // Starts one step early because the loop adds 5 hours before each record. With 25 seeds it
    // begins 125 hours back, the first record lands 120 hours before nowMs and the last exactly on
    // it. The demo user's own record, one hour back, falls between the last two.
    long long at = nowMs - static_cast<long long>(seeds.size()) * 5 * hour;
    int n = 0;
    for (const Seed& seed : seeds) {
        at += 5 * hour;
        // The varied fields follow from n: record 4 is by "u-demo-4", IN_PROGRESS as 4 % 3 is 1,
        // has 10 + 28 = 38 reads and is the one record closed to comments.
        Json f{{"content", seed.content},
               {"type", seed.type},
               {"status", n % 3 == 0 ? "RESOLVED" : (n % 3 == 1 ? "IN_PROGRESS" : "RESOLVED")},
               {"author", feedback_seeds_impl::author("u-demo-" + std::to_string(n), seed.name, seed.avatar, face)},
               {"pinned", seed.pinned},
               {"readCount", 10 + n * 7},
               {"allowComment", n != 4},
               {"clientInfo", feedback_seeds_impl::client(seed.appType)},
               {"attachments", seed.attachments},
               {"createdMs", at}};
        // The first record has a fixed id, so that a link can open it: zvgoto://x/feedback?id=fb_demo_board.
        if (n == 0) f["id"] = kDemoFeedbackId;
        // The returned id is kept because the records after the first are given none here, and the
        // comments need it.
        ids.push_back(putFeedback(s, f));
        ++n;
    }
    // Staff replies and a thread with replies; one record holds more than a page of comments.
    const Json staff = feedback_seeds_impl::author("u-staff", "Zelvo 客服", true, face);
    // A comment on the record itself: std::nullopt stands where the answer in the thread below
    // passes the comment it replies to.
    commentOn(s, ids[1], staff, "已定位到原因，下一个版本会修复。感谢反馈！", std::nullopt, true);
    // The result is kept in q because the next comment answers this one, so this call has to come
    // first.
    const std::string q =
        commentOn(s, ids[3], staff, "Open the bill, tap Edit and choose the other book.", std::nullopt, true);
    // "u-demo-3" and "Tom" repeat the author of record 3, so the person who asked is the one who
    // answers the staff.
    commentOn(s, ids[3], feedback_seeds_impl::author("u-demo-3", "Tom", false, face), "Found it, thanks!", q);
    commentOn(s, ids[6], staff, "请在设置中检查数据，我们已联系您。", std::nullopt, true);
    for (int i = 0; i < 25; ++i)
        commentOn(s, ids[0],
                  feedback_seeds_impl::author("u-reader-" + std::to_string(i), i % 4 ? "reader" : nullptr, false, face),
                  "Comment " + std::to_string(i + 1) + " on the new board.");

    // The demo user's own record, under review.
    putFeedback(s, Json{{"content", "My first feedback from the trial: the assets page is clear."},
                        {"type", "ADVICE"},
                        {"status", "PENDING"},
                        {"author", Json{{"id", demoUid}, {"username", demoName}, {"avatar", nullptr}}},
                        {"clientInfo", feedback_seeds_impl::client("LINUX")},
                        {"createdMs", nowMs - hour}});
}

} // namespace standin
