#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QMargins>
#include <QtWidgets/QAbstractButton>
#include <functional>

// The check box of multi-selection: the on or off picture, 18 px. It keeps its shown mark: a
// click flips it (unless beforeChange says no) and reports the new mark; a rebuild with the same
// value keeps the mark, a new value replaces it. Without onChanged it only shows.
class ZVCheckBox : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        bool value = false;
        int size = 18;
        std::function<void(bool)> onChanged;
        std::function<bool()> beforeChange;
        QMargins padding;
    };
    explicit ZVCheckBox(Options o, QWidget* parent = nullptr);

    // The page's rebuild with new values.
    void setValue(bool v);
    bool mark() const { return isChecked(); }
    QString shownImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;

private:
    Options _o;
};
