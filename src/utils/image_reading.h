#pragma once

#include <QtCore/QFuture>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

class QImageReader;
class QObject;

// Steps of reading a picture that the upload work and the kit's picture cache share.
namespace image_reading {

// Hands the future's picture to done on the receiver's thread (the caller's); never once the
// receiver is gone.
void deliverTo(QObject* receiver, const QFuture<QImage>& future, std::function<void(const QImage&)> done);
// Sets a reader (turning pictures upright) to decode at the size fit gives for the upright
// picture: one stored on its side (EXIF) has its sides swapped, and the reader scales before
// it turns. Does nothing when the reader knows no size.
void scaleUpright(QImageReader& reader, const std::function<QSize(QSize)>& fit);

} // namespace image_reading
