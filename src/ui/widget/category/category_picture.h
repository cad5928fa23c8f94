#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <functional>

class QObject;

// The picture text of a category or plan icon: an http(s) address, a name of our asset table
// ("cateic_x.png"), or a short text (an emoji) that is drawn as text.
namespace category_picture {

enum class Kind { empty, network, asset, text };
Kind kindOf(const QString& icon);

// The picture at logicalSize x dpr device pixels, tinted. A network picture not yet in memory
// gives a null image and asks the image cache once; onReady runs (while receiver lives) when it
// arrives. Null for texts and for names found nowhere.
QImage picture(const QString& icon, int logicalSize, const QColor& tint, double dpr, const QObject* receiver,
               const std::function<void()>& onReady);

} // namespace category_picture
