#pragma once

#include <QtWidgets/QScrollArea>

// A scroll area as tall as its content, so that a sheet can be as small as what it shows;
// it scrolls once the sheet is given less room.
class ShrinkScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ShrinkScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
};

// A sheet's rows fill the width they are given: a dialog shows them at its widest.
inline constexpr int kTipsSheetPreferredWidth = 1200;

// The room kept free above the bottom safe area (none on the desktop).
QWidget* buildSafeAreaEmpty();
