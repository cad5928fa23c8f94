#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"

#include <QtCore/QBuffer>
#include <QtCore/QEventLoop>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <gtest/gtest.h>

namespace bill_image_route_test_impl {

struct Got {
    int status = 0;
    QByteArray body;
};

Got get(const std::string& url) {
    QNetworkAccessManager nam;
    // The reply finishes through the event loop, so connecting after get() and before exec()
    // misses no signal.
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is invalid and the status becomes 0.
    Got g{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return g;
}

} // namespace bill_image_route_test_impl

using namespace bill_image_route_test_impl;

TEST(StandinBillImages, FourStylesOfAStoredPicture) {
    standin::StandinServer server;
    ASSERT_GT(server.start(), 0);
    QImage big(800, 400, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    big.save(&buf, "PNG");
    const std::string key = "bills/0123456789abcdef0123456789abcdef";
    standin::putObject(server.store(), key, png.toStdString());
    // The _hg picture is an object of its own, stored under its own key.
    standin::putObject(server.store(), key + "_hg", png.toStdString());
    const std::string base = server.baseUrl() + "billimg/";

    const Got huge = get(base + key + "_hg!huge");
    EXPECT_EQ(huge.status, 200);
    EXPECT_EQ(huge.body, png);
    for (const char* style : {"!webpsmall240", "!hugesm240"}) {
        const Got small = get(base + key + style);
        ASSERT_EQ(small.status, 200) << style;
        const QImage img = QImage::fromData(small.body);
        // 800x400 brought to a width of 240 gives 240x120; a body that cannot be decoded has an
        // empty size and fails too.
        EXPECT_EQ(img.size(), QSize(240, 120)) << style;
    }
    EXPECT_EQ(QImage::fromData(get(base + key + "!webporigin").body).size(), QSize(800, 400));
    EXPECT_EQ(get(base + key + "!zelvowebp").status, 404);
    EXPECT_EQ(get(base + "notakey!huge").status, 404);
}
