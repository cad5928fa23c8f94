/*
 * Turns a text into a hex MD5 digest, the same for equal texts.
 */
#include "utils/digests.h"

#include <QtCore/QCryptographicHash>

namespace functions {

QString md5_encode(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace functions
