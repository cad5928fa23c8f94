/*
 * Makes the pictures of the cross-platform page in code and serves them over GET routes. The SVG
 * icons and cards are put together from shape strings at registration, and each handler keeps its
 * own finished text. The light and dark PNG of a phone and a laptop are painted with Qt on the
 * first request and kept for the life of the process.
 */
#include "standin_routes.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <string>
#include <utility>

namespace standin {

namespace crossplatform_pictures_impl {

// Width, height and viewBox share one size, so a shape's coordinates are pixels at natural size
// and should lie within 0 to size. The shape is inserted as it stands and must be valid SVG
// markup.
std::string svg(int size, const char* shape) {
    const std::string s = std::to_string(size);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + s + R"(" height=")" + s + R"(" viewBox="0 0 )" + s +
           " " + s + R"(">)" + shape + "</svg>";
}

// The entry card's picture: a phone beside a laptop, both showing the same list.
std::string drawDevices(bool dark) {
    const int w = 256, h = 168;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared before painting; what stays
    // unpainted is then transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = dark ? QColor(0x3A, 0x3D, 0x44) : QColor(0xE6, 0xE9, 0xEF);
    const QColor screen = dark ? QColor(0x1F, 0x21, 0x26) : QColor(0xFF, 0xFF, 0xFF);
    const QColor line = dark ? QColor(0x5A, 0x5E, 0x68) : QColor(0xC9, 0xCE, 0xD8);
    const QColor red(0xFF, 0x64, 0x64), green(0x25, 0xB8, 0x7A);
    // Paints n list rows into r: a dot, a long bar and a short bar aligned to the right edge, with
    // red and green dots alternating from red. It leaves the brush set to the line colour, so the
    // caller sets its own brush before the next shape.
    auto rows = [&](const QRectF& r, int n) {
        // For the laptop's list, 76 high with 5 rows, the step is 15.2 and the first row is
        // centred at 38 + 7.6 = 45.6.
        const double step = r.height() / n;
        for (int i = 0; i < n; ++i) {
            const double y = r.top() + step * i + step / 2;
            p.setBrush(i % 2 ? green : red);
            p.drawEllipse(QPointF(r.left() + 6, y), 4, 4);
            p.setBrush(line);
            p.drawRoundedRect(QRectF(r.left() + 16, y - 3, r.width() * 0.55, 6), 3, 3);
            p.drawRoundedRect(QRectF(r.right() - r.width() * 0.2, y - 3, r.width() * 0.2, 6), 3, 3);
        }
    };
    // Holds for every shape below, those in rows included; the default pen would draw a thin black
    // outline around each.
    p.setPen(Qt::NoPen);
    // The laptop: lid, screen and base.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(64, 20, 176, 112), 10, 10);
    p.drawRoundedRect(QRectF(48, 132, 208, 14), 6, 6);
    p.setBrush(screen);
    // Leaves a rim of 10 on each side of the lid: the lid spans x 64 to 240, the screen 74 to 230.
    p.drawRoundedRect(QRectF(74, 30, 156, 92), 4, 4);
    rows(QRectF(86, 38, 132, 76), 5);
    // The phone in front of it.
    p.setBrush(body);
    // Comes after the laptop because later shapes cover earlier ones: the phone reaches x = 76,
    // over the lid that starts at 64 and the base that starts at 48.
    p.drawRoundedRect(QRectF(8, 44, 68, 120), 12, 12);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(14, 54, 56, 100), 6, 6);
    rows(QRectF(20, 62, 44, 84), 4);
    // The painter has to let go of the image before its bytes are read.
    p.end();
    return imageBytes(img);
}

} // namespace crossplatform_pictures_impl

// Registers every route of this group on the server; the handlers do not touch the store.
void registerCrossPlatformPictures(StandinServer& server) {
    using namespace crossplatform_pictures_impl;
    const std::pair<const char*, const char*> icons[] = {
        // Phone.
        {"res/app/logindevice_apple.svg",
         R"(<rect x="7" y="2" width="10" height="20" rx="2.5" fill="none" stroke="#3C3F46" stroke-width="1.8"/><circle cx="12" cy="18.5" r="1" fill="#3C3F46"/>)"},
        // Laptop.
        {"res/app/logindevice_mac2.svg",
         R"(<rect x="4" y="5" width="16" height="11" rx="1.5" fill="none" stroke="#6E7480" stroke-width="1.8"/><path d="M2 19h20" stroke="#6E7480" stroke-width="2" stroke-linecap="round"/>)"},
        // Four panes.
        {"res/app/logindevice_win.svg",
         R"(<path d="M3 5l8-1v7H3zM13 3.8L21 3v8h-8zM3 13h8v7l-8-1zM13 13h8v8l-8-1.2z" fill="#2E98FF"/>)"},
        // A phone with a rounded head.
        {"res/app/logindevice_and.svg",
         R"(<path d="M6 10a6 6 0 0 1 12 0v9a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2z" fill="#25B87A"/><circle cx="9.5" cy="9" r="1" fill="#fff"/><circle cx="14.5" cy="9" r="1" fill="#fff"/>)"},
        // Tablet.
        {"res/app/logindevice_andhd.svg",
         R"(<rect x="3" y="4" width="18" height="16" rx="2" fill="none" stroke="#25B87A" stroke-width="1.8"/><circle cx="12" cy="17" r="1" fill="#25B87A"/>)"},
        // Watch.
        {"res/app/logindevice_andwatch.svg",
         R"(<path d="M9 2h6l1 4H8zM8 18h8l-1 4H9z" fill="#25B87A"/><circle cx="12" cy="12" r="6" fill="none" stroke="#25B87A" stroke-width="1.8"/><path d="M12 9v3l2 1.5" stroke="#25B87A" stroke-width="1.5" fill="none" stroke-linecap="round"/>)"},
        // Ring.
        {"res/app/logindevice_hm.svg",
         R"(<circle cx="12" cy="12" r="8" fill="none" stroke="#E8483F" stroke-width="2.5"/><circle cx="12" cy="12" r="3" fill="#E8483F"/>)"},
    };
    for (const auto& [path, shape] : icons) {
        const std::string picture = svg(24, shape);
        // The text is captured by value, as the handler runs after this function's locals are
        // gone.
        server.addRawRoute("GET", path, [picture](const RecordedRequest&, Store&) {
            return RawReply{200, "image/svg+xml", picture};
        });
    }
    // The header's two cards: the same bills everywhere, kept in step.
    const std::pair<const char*, const char*> intros[] = {
        {"res/app/crossplatform_intro1v2.svg",
         R"(<rect x="3" y="8" width="16" height="24" rx="3" fill="#FF6464"/><rect x="17" y="4" width="20" height="28" rx="3" fill="#FF6464" opacity="0.6"/><path d="M8 16h6M8 21h6M22 12h10M22 17h10M22 22h10" stroke="#fff" stroke-width="2" stroke-linecap="round"/>)"},
        {"res/app/crossplatform_intro2v2.svg",
         R"(<path d="M10 16a10 10 0 0 1 18-4" fill="none" stroke="#25B87A" stroke-width="3.5" stroke-linecap="round"/><path d="M30 6v7h-7" fill="none" stroke="#25B87A" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/><path d="M30 24a10 10 0 0 1-18 4" fill="none" stroke="#25B87A" stroke-width="3.5" stroke-linecap="round"/><path d="M10 34v-7h7" fill="none" stroke="#25B87A" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>)"},
    };
    for (const auto& [path, shape] : intros) {
        // These shapes are drawn on a grid of 40, the icons above on one of 24.
        const std::string picture = svg(40, shape);
        server.addRawRoute("GET", path, [picture](const RecordedRequest&, Store&) {
            return RawReply{200, "image/svg+xml", picture};
        });
    }
    for (const bool dark : {false, true}) {
        server.addRawRoute("GET", dark ? "res/app/ios_crossplatform2.png" : "res/app/ios_crossplatform_light.png",
                           [dark](const RecordedRequest&, Store&) {
                               // Both registered handlers share this one lambda body and so these
                               // statics: the first request for either picture paints both, once,
                               // even when requests arrive on several threads.
                               static const std::string light = drawDevices(false), darkPng = drawDevices(true);
                               return RawReply{200, "image/png", dark ? darkPng : light};
                           });
    }
}

} // namespace standin
