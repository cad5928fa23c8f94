#pragma once

#include "bean/tag.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class ZVButtonCommon;

// The palette of tag colours, 4 per row; the chosen cell is marked with a ring and a check.
class TagColorGrid : public QWidget {
    Q_OBJECT
public:
    TagColorGrid(QColor chosen, std::function<void(const QColor&)> onPick, QWidget* parent = nullptr);
    void setChosen(const QColor& c);
    // The marked cell, -1 when the chosen colour is not in the palette.
    int markedIndex() const;
    QRect cellRect(int index) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor _chosen;
    std::function<void(const QColor&)> _onPick;
};

// Name and colour of a new or existing tag. It only hands them on; its caller closes it.
class EditTagDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<Tag> tag;
        std::function<void(const QString& name, const QColor& color)> onConfirm;
        std::optional<QColor> color; // proposed for a new tag
    };
    explicit EditTagDialog(Options o, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return _field; }
    TagColorGrid* palette() const { return _grid; }
    bool canSave() const { return _canSave; }
    void _onConfirm();
    // Opens it in a dialog that a tap outside closes; returns the route id.
    static int open(const QWidget* context, Options o);

private:
    Options _o;
    QColor _chosen;
    bool _canSave = false;
    QLineEdit* _field = nullptr;
    TagColorGrid* _grid = nullptr;
    ZVButtonCommon* _save = nullptr;
};
