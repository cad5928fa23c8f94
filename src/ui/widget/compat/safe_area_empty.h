#pragma once

#include <QtWidgets/QWidget>

// The spacer at the bottom of a page or sheet: 24 px free below the content. Desktop windows
// have no system insets, so the spacer is exactly that high.
class SafeAreaEmpty : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinBottom = 24;
    explicit SafeAreaEmpty(QWidget* parent = nullptr);
};
