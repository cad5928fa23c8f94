#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

class QWidget;

struct CircleImageOptions {
    QString iconData;    // an icon file or resource, shown at 60 % of the size in the tint
    QString placeHolder; // the text shown when there is no image
};
QWidget* buildCircleImage(const QColor& bg, const QString& imageUrl, const QColor& tint, int size,
                          const CircleImageOptions& o = {});
QWidget* buildAvatarLayout(const QWidget* context, const QString& imageUrl);
