#pragma once

#include <QtCore/QString>

// The longest remark a bill keeps: the bill entry takes no more, and a longer one from
// elsewhere (an imported file) is cut to it.
namespace remark_limit {

constexpr int kMaxLength = 500;

// The text cut to kMaxLength UTF-16 units, never between the halves of a surrogate pair.
inline QString cut(const QString& text, bool* wasCut = nullptr) {
    if (wasCut) *wasCut = text.size() > kMaxLength;
    if (text.size() <= kMaxLength) return text;
    int n = kMaxLength;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

} // namespace remark_limit
