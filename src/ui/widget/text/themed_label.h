#pragma once

#include "ui/theme/text_format.h"

#include <QtCore/QString>
#include <functional>

class QLabel;

// A plain-text label in a format that restyles itself on a theme or language change; wrapped
// lines unless wrap is false.
QLabel* themedLabel(const QString& text, const TextFormat& f, bool wrap = true);
// A one-line plain-text label in a format that cuts its text with an ellipsis to its width.
QLabel* elidedLabel(const QString& text, const TextFormat& f);
// A one-line label for an amount, never cut: narrower than its text it shrinks its font, down to
// minShare of the format's size; its minimum width is the text at that size.
QLabel* fitLabel(const QString& text, const TextFormat& f, double minShare = 0.6);
// The same whose text is read again from text() on a language change (S::of().key()).
QLabel* themedLabel(std::function<QString()> text, const TextFormat& f, bool wrap = true);
