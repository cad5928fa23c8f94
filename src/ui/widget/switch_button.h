#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <type_traits>

// One pill segment of a SwitchButton: checked while it is the page's selection; a tap reports
// its index and changes nothing by itself.
class SwitchButtonSegment : public PressableWidget {
    Q_OBJECT
public:
    SwitchButtonSegment(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {}
};

// The pill-shaped selector among two or three short texts. The page holds the selection:
// onTap reports the tapped index (also the selected one) and the page calls setSelectedIndex.
class SwitchButtonBase : public QWidget {
    Q_OBJECT
public:
    SwitchButtonBase(const QStringList& texts, int selectedIndex, std::function<void(int)> onTap,
                     QWidget* parent = nullptr);
    void setSelectedIndex(int index);
    int selectedIndex() const { return _selected; }
    QList<SwitchButtonSegment*> segments() const { return _segments; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<SwitchButtonSegment*> _segments;
    int _selected;
    std::function<void(int)> _onTap;
};

// The selector over items of any type, each shown by its text form.
template <class T>
class SwitchButton : public SwitchButtonBase {
public:
    SwitchButton(const QList<T>& items, int selectedIndex, std::function<void(int)> onTap,
                 std::function<QString(const T&)> textOf = {}, QWidget* parent = nullptr)
        : SwitchButtonBase(texts(items, textOf), selectedIndex, std::move(onTap), parent) {}

    static QString textForm(const T& item) {
        if constexpr (std::is_convertible_v<T, QString>)
            return QString(item);
        else if constexpr (std::is_arithmetic_v<T>)
            return QString::number(item);
        else
            return QVariant::fromValue(item).toString();
    }

private:
    static QStringList texts(const QList<T>& items, const std::function<QString(const T&)>& textOf) {
        QStringList out;
        for (const T& i : items)
            out << (textOf ? textOf(i) : textForm(i));
        return out;
    }
};
