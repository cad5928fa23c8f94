#pragma once

#include "ui/widget/button/abs_zv_button.h"

class ActivityIndicator;

struct ProcessButtonOptions {
    // In the error colours (error fill, on-error label) of the theme shown, read again on every
    // theme change; a bgColor or textColor given wins.
    bool alert = false;
    // The card colour with a hint-coloured label (a quiet action beside the main one), read again
    // on every theme change like alert.
    bool plain = false;
    std::optional<QColor> bgColor; // the scheme's secondary colour when absent
    bool fullWidth = true;
    QWidget* icon = nullptr; // a ready, sized view before the text
    bool loading = false;
    std::optional<QColor> textColor; // the scheme's on-secondary colour when absent
};

// The main action button with a busy state. While loading it shows a spinner in place of its
// label, keeps its height and ignores clicks and keys; it is never disabled. Full width: as wide
// as its parent allows, 36 high.
class ProcessButton : public ZVPushButtonBase {
    Q_OBJECT
public:
    using Options = ProcessButtonOptions;
    ProcessButton(const QString& text, std::function<void()> onTap, Options o = {}, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return _o.loading; }
    // While loading: the share of the work done (0..1) beside the spinner, as a percentage; none
    // hides it. Ending the busy state drops it.
    void setShare(std::optional<double> share);
    std::optional<double> share() const { return _share; }
    QWidget* indicator() const { return _busy; }

protected:
    Look look() const override;

private:
    void applyLoading();
    std::function<void()> _onTap;
    Options _o;
    std::optional<double> _share;
    QString _keptTitle; // the label's text while it shows the share
    QWidget* _busy = nullptr;
    ActivityIndicator* _spinner = nullptr;
};
