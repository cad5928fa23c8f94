#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <regex>

namespace standin {

namespace routes_object_impl {

constexpr int kRandomAvatars = 748;
constexpr size_t kMaxObject = 32 * 1024 * 1024;
constexpr size_t kMaxPart = 8 * 1024 * 1024;
constexpr long long kMaxParts = 64;
constexpr long long kAbandonedSeconds = 3600; // parts untouched this long are dropped

// Which user made each object and each upload under way: a key belongs to its first uploader.
void ensureOwners(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
    s.exec("CREATE TABLE IF NOT EXISTS upload_parts (key TEXT NOT NULL, part INTEGER NOT NULL, "
           "touched INTEGER NOT NULL, PRIMARY KEY(key, part))");
}

// Whether `owner` may write `key`; binds a new key to it.
bool claim(Store& s, const std::string& key, const std::string& owner) {
    ensureOwners(s);
    auto row = s.queryOne("SELECT owner FROM object_owners WHERE key=?", {key});
    if (row) return (*row)["owner"].is_string() && (*row)["owner"].get<std::string>() == owner;
    s.run("INSERT INTO object_owners (key, owner) VALUES (?, ?)", {key, owner});
    return true;
}

std::string partKey(const std::string& key, long long part) { return "parts/" + key + "/" + std::to_string(part); }

void dropParts(Store& s, const std::string& key) {
    ensureOwners(s);
    for (const Json& row : s.query("SELECT part FROM upload_parts WHERE key=?", {key}))
        s.run("DELETE FROM objects WHERE key=?", {partKey(key, row["part"].get<long long>())});
    s.run("DELETE FROM upload_parts WHERE key=?", {key});
    // An upload that never completed leaves its key free again.
    if (!getObject(s, key)) s.run("DELETE FROM object_owners WHERE key=?", {key});
}

// Drops the parts of uploads nobody has touched for an hour.
void dropAbandoned(Store& s) {
    ensureOwners(s);
    for (const Json& row : s.query("SELECT DISTINCT key FROM upload_parts WHERE key NOT IN "
                                   "(SELECT key FROM upload_parts WHERE touched >= ?)",
                                   {nowSeconds() - kAbandonedSeconds}))
        dropParts(s, row["key"].get<std::string>());
}

bool validKey(const std::string& key) {
    static const std::regex pattern("^([a-z0-9]{1,32}/)?[0-9a-f]{32}$");
    return std::regex_match(key, pattern);
}

RawReply text(int status, const std::string& body) { return RawReply{status, "text/plain", body}; }

std::string query(const RecordedRequest& r, const std::string& name) {
    auto it = r.query.find(name);
    return it == r.query.end() ? std::string() : it->second;
}

// The upload token of the request, checked: known, not expired, and of the kind that may use
// this key (import files under "importfile/", pictures without a folder). "" when refused.
std::string checkToken(const RecordedRequest& r, Store& s, const std::string& key, std::string* why) {
    const std::string auth = r.header("authorization");
    const std::string prefix = "UpToken ";
    if (auth.rfind(prefix, 0) != 0) {
        *why = "no upload token";
        return {};
    }
    const std::string token = auth.substr(prefix.size());
    const auto rec = getRecord(s, "uploadtoken", token);
    if (!rec) {
        *why = "unknown upload token";
        return {};
    }
    if (rec->body.value("expires", 0LL) < nowSeconds()) {
        *why = "upload token expired";
        return {};
    }
    const long long kind = rec->body.value("kind", 0LL);
    const bool importKey = key.rfind("importfile/", 0) == 0;
    const bool bareKey = key.find('/') == std::string::npos;
    if ((kind == 3 && !importKey) || ((kind == 1 || kind == 2) && !bareKey)) {
        *why = "upload token not for this key";
        return {};
    }
    return rec->owner;
}

// A random avatar: a face of simple shapes whose colours and features follow the number.
// A book cover of the resource host: a soft diagonal gradient, as JPEG.
std::string drawCover() {
    QImage img(694, 280, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
    g.setColorAt(1, QColor(0x00, 0xD2, 0xA8));
    p.fillRect(img.rect(), g);
    p.end();
    return imageBytes(img, "JPG", 85);
}

std::string drawAvatar(int n) {
    const int size = 256;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bg = QColor::fromHsv((n * 47) % 360, 90 + (n * 13) % 80, 230);
    const QColor face = QColor::fromHsv((n * 47 + 180) % 360, 60 + (n * 7) % 60, 250);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(0, 0, size, size);
    p.setBrush(face);
    const int fw = 140 + (n % 5) * 8;
    p.drawEllipse((size - fw) / 2, 60, fw, fw);
    p.setBrush(QColor(40, 40, 48));
    const int eyeY = 110 + (n % 3) * 6;
    const int eyeGap = 26 + (n % 4) * 4;
    p.drawEllipse(QPoint(size / 2 - eyeGap, eyeY), 9, 9 + (n % 2) * 3);
    p.drawEllipse(QPoint(size / 2 + eyeGap, eyeY), 9, 9 + (n % 2) * 3);
    QPen mouth(QColor(40, 40, 48), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(mouth);
    p.setBrush(Qt::NoBrush);
    p.drawArc(size / 2 - 30, 140 + (n % 4) * 2, 60, 36, 200 * 16, 140 * 16);
    p.end();
    return imageBytes(img);
}

// The stored picture in the style "!zelvowebp": WebP where the image library writes it.
RawReply styled(const std::string& bytes) {
    QImage img;
    if (img.loadFromData(QByteArray::fromStdString(bytes)) &&
        QImageWriter::supportedImageFormats().contains(QByteArrayLiteral("webp"))) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        if (img.save(&buf, "WEBP", 80)) return RawReply{200, "image/webp", out.toStdString()};
    }
    return RawReply{200, "application/octet-stream", bytes};
}

// A stored bill picture in one of its four styles: "webporigin" and "webpsmall240" as WebP (the
// latter at most 240 px), "huge" the stored bytes, "hugesm240" at most 240 px as PNG.
RawReply billImageStyle(const std::string& bytes, const std::string& style) {
    if (style == "huge") return RawReply{200, "application/octet-stream", bytes};
    QImage img;
    if (!img.loadFromData(QByteArray::fromStdString(bytes))) return text(415, "not a picture");
    const bool small = style == "webpsmall240" || style == "hugesm240";
    if (small && (img.width() > 240 || img.height() > 240))
        img = img.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool webp = style != "hugesm240" && QImageWriter::supportedImageFormats().contains(QByteArrayLiteral("webp"));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, webp ? "WEBP" : "PNG", webp ? 80 : -1)) return text(500, "cannot encode");
    return RawReply{200, webp ? "image/webp" : "image/png", out.toStdString()};
}

} // namespace routes_object_impl

void registerObjectRoutes(StandinServer& server) {
    using namespace routes_object_impl;

    // One request: the whole file.
    server.addRawRoute("POST", "upload/put", [](const RecordedRequest& r, Store& s) {
        const std::string key = query(r, "key");
        if (!validKey(key)) return text(400, "bad key");
        std::string why;
        const std::string owner = checkToken(r, s, key, &why);
        if (owner.empty()) return text(401, why);
        if (r.body.empty() || r.body.size() > kMaxObject) return text(400, "bad size");
        if (!claim(s, key, owner)) return text(403, "key belongs to another user");
        putObject(s, key, r.body);
        return RawReply{200, "application/json", Json{{"key", key}, {"size", r.body.size()}}.dump()};
    });

    // Parts of a larger file, numbered from 1, then the completing request.
    server.addRawRoute("POST", "upload/part", [](const RecordedRequest& r, Store& s) {
        const std::string key = query(r, "key");
        if (!validKey(key)) return text(400, "bad key");
        std::string why;
        const std::string owner = checkToken(r, s, key, &why);
        if (owner.empty()) return text(401, why);
        const long long part = std::atoll(query(r, "part").c_str());
        if (part < 1 || part > kMaxParts || r.body.empty()) return text(400, "bad part");
        if (r.body.size() > kMaxPart) return text(400, "part too large");
        dropAbandoned(s);
        if (!claim(s, key, owner)) return text(403, "key belongs to another user");
        putObject(s, partKey(key, part), r.body);
        s.run("INSERT OR REPLACE INTO upload_parts (key, part, touched) VALUES (?, ?, ?)", {key, part, nowSeconds()});
        return RawReply{200, "application/json", Json{{"part", part}}.dump()};
    });

    server.addRawRoute("POST", "upload/complete", [](const RecordedRequest& r, Store& s) {
        const std::string key = query(r, "key");
        if (!validKey(key)) return text(400, "bad key");
        std::string why;
        const std::string owner = checkToken(r, s, key, &why);
        if (owner.empty()) return text(401, why);
        if (!claim(s, key, owner)) return text(403, "key belongs to another user");
        // A refused upload keeps none of its parts.
        auto refuse = [&](const std::string& reason) {
            dropParts(s, key);
            return text(400, reason);
        };
        const long long parts = std::atoll(query(r, "parts").c_str());
        const long long size = std::atoll(query(r, "size").c_str());
        if (parts < 1 || parts > kMaxParts) return refuse("bad parts");
        std::string whole;
        for (long long i = 1; i <= parts; ++i) {
            auto bytes = getObject(s, partKey(key, i));
            if (!bytes) return refuse("missing part " + std::to_string(i));
            whole += *bytes;
            if (whole.size() > kMaxObject) return refuse("bad size");
        }
        if (static_cast<long long>(whole.size()) != size) return refuse("size differs");
        putObject(s, key, whole);
        dropParts(s, key);
        return RawReply{200, "application/json", Json{{"key", key}, {"size", whole.size()}}.dump()};
    });

    // Public pictures: "img/<key>", "img/<key>!zelvowebp" and "img/<key>!headimages".
    server.addRawPrefixRoute("GET", "img/", [](const RecordedRequest& r, Store& s) {
        std::string key = r.path.substr(4);
        bool style = false;
        const size_t bang = key.find('!');
        if (bang != std::string::npos) {
            const std::string styleName = key.substr(bang + 1);
            // "headimages" (book covers) serves the upload as it is.
            if (styleName != "zelvowebp" && styleName != "headimages") return text(404, "no such style");
            key = key.substr(0, bang);
            style = styleName == "zelvowebp";
        }
        if (!validKey(key)) return text(404, "no such object");
        auto bytes = getObject(s, key);
        if (!bytes) return text(404, "no such object");
        return style ? styled(*bytes) : RawReply{200, "application/octet-stream", *bytes};
    });

    // Bill pictures (the bill image host): "billimg/<key>!<style>" with one of the four styles.
    server.addRawPrefixRoute("GET", "billimg/", [](const RecordedRequest& r, Store& s) {
        const std::string rest = r.path.substr(8);
        const size_t bang = rest.find('!');
        if (bang == std::string::npos) return text(404, "no style");
        const std::string key = rest.substr(0, bang), style = rest.substr(bang + 1);
        if (style != "webporigin" && style != "webpsmall240" && style != "huge" && style != "hugesm240")
            return text(404, "no such style");
        static const std::regex billKey("^([a-z0-9]{1,32}/)?[0-9a-f]{32}(_hg)?$");
        if (!std::regex_match(key, billKey)) return text(404, "no such object");
        auto bytes = getObject(s, key);
        if (!bytes) return text(404, "no such object");
        return billImageStyle(*bytes, style);
    });

    // The resource host's random avatars, drawn: "res/avatar/randv1_<1..748>.png".
    server.addRawPrefixRoute("GET", "res/avatar/randv1_", [](const RecordedRequest& r, Store&) {
        static const std::regex pattern("^res/avatar/randv1_([1-9][0-9]{0,2})\\.png$");
        std::smatch m;
        if (!std::regex_match(r.path, m, pattern)) return text(404, "no such avatar");
        const int n = std::atoi(m[1].str().c_str());
        if (n < 1 || n > kRandomAvatars) return text(404, "no such avatar");
        return RawReply{200, "image/png", drawAvatar(n)};
    });

    // The resource host's default book cover ("!headerimages2" is the host's picture style).
    server.addRawPrefixRoute("GET", "res/headerimages2/book_cover_default.jpg", [](const RecordedRequest&, Store&) {
        return RawReply{200, "image/jpeg", drawCover()};
    });
}

} // namespace standin
