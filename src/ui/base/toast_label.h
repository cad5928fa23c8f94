#pragma once

#include <QtWidgets/QLabel>

// The label of a toast: a class of its own, which assistive technology reads as an alert (a
// plain QLabel gets Qt's own interface first).
class ToastLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
