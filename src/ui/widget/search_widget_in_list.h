#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <functional>
#include <optional>

class QLineEdit;
class QHBoxLayout;
class QSpacerItem;
class TextEditingController;

// A round icon-only button of the kit: one glyph in the hint colour, a focus ring, Space/Enter.
class KitGlyphButton : public PressableWidget {
    Q_OBJECT
public:
    KitGlyphButton(QString glyph, int iconSize, QMargins padding, QString name, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setPadding(QMargins padding);
    // Drawn in the secondary colour while on (an option in effect), else in the hint colour.
    void setHighlighted(bool on);
    bool highlighted() const { return _highlighted; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _glyph;
    int _iconSize;
    QMargins _padding;
    bool _highlighted = false;
};

// The search box above a list: a search icon, the field bound to the page's controller, an
// optional trailing control and, while there is text, a clear icon. It searches 200 ms after the
// last edit (searchOnChange) or after Return; only the newest text of a burst is searched.
class SearchWidgetInList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 200;
    struct Options {
        QString hint;
        QMargins margin;
        TextEditingController* controller = nullptr; // owned by the page
        std::function<void(const QString&)> onSearch;
        bool searchOnChange = false;
        QWidget* trailing = nullptr;
    };
    explicit SearchWidgetInList(Options o, QWidget* parent = nullptr);

    std::optional<QString> currentText() const { return _current; }
    QLineEdit* field() const { return _field; }
    KitGlyphButton* clearButton() const { return _clear; }
    bool clearShown() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void settle(const QString& text);
    void clearTapped();
    void refreshTail();

    Options _o;
    QPointer<TextEditingController> _controller;
    std::optional<QString> _current;
    quint64 _generation = 0;
    QWidget* _box = nullptr;
    QLineEdit* _field = nullptr;
    KitGlyphButton* _clear = nullptr;
    QSpacerItem* _trailGap = nullptr;
};
