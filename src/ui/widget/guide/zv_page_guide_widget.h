#pragma once

#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtCore/QMargins>
#include <QtWidgets/QAbstractButton>
#include <functional>
#include <optional>

class QVBoxLayout;

// The round close control of a guide card: the close icon, 16 px in the hint colour, on a
// circle of the canvas colour.
class GuideCloseButton : public PressableWidget {
    Q_OBJECT
public:
    explicit GuideCloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A dismissable explanation card above a page's content: a bold title, bullet lines or free
// content, and optional action chips. With a settings key it has a close control, and its
// dismissal is stored for the signed-in user.
class ZVPageGuideWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> settingsKey;
        std::optional<QStringList> lines;
        std::function<QWidget*()> contentBuilder;
        QMargins margin;
        std::optional<QMargins> hiddenMargin;
        QList<ActionItem> actions;
    };
    explicit ZVPageGuideWidget(Options o, QWidget* parent = nullptr);

    bool isShown() const { return _visible; }
    GuideCloseButton* closeButton() const { return _close; }
    QWidget* card() const { return _card; }
    // Hides the card and remembers it under the settings key.
    void close();

private:
    bool hasKey() const { return _o.settingsKey && !_o.settingsKey->isEmpty(); }
    void applyVisibility();

    Options _o;
    bool _visible = true;
    QWidget* _card = nullptr;
    GuideCloseButton* _close = nullptr;
};
