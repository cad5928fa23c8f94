#pragma once

#include <QtWidgets/QWidget>

// A horizontal line of the theme's divider colour, one pixel box high, as wide as its place.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(const QString& objectName, QWidget* parent = nullptr);
};
