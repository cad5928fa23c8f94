/*
 * Builds one-paragraph HTML pages and registers them as GET routes, and encodes drawn images into
 * file bytes without touching the disk.
 */
#include "standin_routes.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

namespace standin {

RawReply helpPage(const std::string& title, const std::string& text) {
    return RawReply{200, "text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
                        title + "</h1><p>" + text + "</p></body></html>"};
}

void addHelpPages(StandinServer& server, std::initializer_list<HelpPage> pages) {
    for (const HelpPage& page : pages) {
        // The handler runs after this call returns, so it captures its own string copies rather
        // than a reference to the caller's list.
        const std::string title = page.title, text = page.text;
        server.addRawRoute("GET", page.path,
                           [title, text](const RecordedRequest&, Store&) { return helpPage(title, text); });
    }
}

std::string imageBytes(const QImage& image, const char* format, int quality) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format, quality);
    return out.toStdString();
}

} // namespace standin
