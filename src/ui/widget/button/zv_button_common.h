#pragma once

#include "ui/widget/button/abs_zv_button.h"

class IconView;

// A filled button with corners of 8: an optional icon and the text, centred. Without an action
// it is disabled.
class ZVButtonCommon : public ZVPushButtonBase {
    Q_OBJECT
public:
    struct Options {
        QString text;
        QString icon; // a glyph name; empty: none
        std::function<void()> onPressed;
        std::optional<QColor> textColor;       // the scheme's on-secondary colour when absent
        std::optional<QColor> backgroundColor; // the scheme's secondary colour when absent
    };
    explicit ZVButtonCommon(Options o, QWidget* parent = nullptr);

protected:
    Look look() const override;

private:
    Options _o;
    IconView* _icon = nullptr;
};
