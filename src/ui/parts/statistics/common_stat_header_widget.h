#pragma once

#include <QtWidgets/QLabel>

// The bold, centred section title of every statistics card.
class CommonStatHeaderWidget : public QLabel {
    Q_OBJECT
public:
    explicit CommonStatHeaderWidget(const QString& text, QWidget* parent = nullptr);
};
