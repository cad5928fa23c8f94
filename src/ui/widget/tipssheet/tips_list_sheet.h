#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <type_traits>

class QLabel;
class QPushButton;
class QScrollArea;

// One row of an illustrated tips list.
struct TileItem {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image; // image address
};

// A numbered row: a 24 px circle with index + 1, then the content.
class ListItemWidget : public QWidget {
    Q_OBJECT
public:
    // The view is shown unchanged.
    ListItemWidget(int index, QWidget* content, QWidget* parent = nullptr);
    ListItemWidget(int index, const QString& text, QWidget* parent = nullptr);

    int index() const { return _index; }
    QString numberText() const;
    QWidget* content() const { return _content; }

private:
    void build(QWidget* content);
    int _index;
    QLabel* _number = nullptr;
    QWidget* _content = nullptr;
};

// An illustrated row: the 32 px image when given, the title and the subtitle.
class TileTipsItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit TileTipsItemWidget(const TileItem& item, QWidget* parent = nullptr);

    QWidget* imageView() const { return _image; }
    QLabel* titleLabel() const { return _title; }
    QLabel* subtitleLabel() const { return _subtitle; }

private:
    QWidget* _image = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
};

// The row of one tip: a tile for a TileItem, a numbered row for anything else.
QWidget* buildTipsRow(int index, const TileItem& item);
template <class T>
QWidget* buildTipsRow(int index, const T& item) {
    if constexpr (std::is_convertible_v<T, QWidget*>)
        return new ListItemWidget(index, static_cast<QWidget*>(item));
    else if constexpr (std::is_arithmetic_v<T>)
        return new ListItemWidget(index, QString::number(item));
    else if constexpr (std::is_constructible_v<QString, T>)
        return new ListItemWidget(index, QString(item));
    else
        return new ListItemWidget(index, QVariant::fromValue(item).toString());
}

// The frame of every tips list sheet: a header with a close button, the rows, and up to two
// buttons. The buttons do not close the sheet; their actions do.
class TipsListSheetBase : public QWidget {
    Q_OBJECT
public:
    struct Frame {
        QString title;
        std::optional<QString> confirmText; // the confirm button, shown even when empty
        std::optional<QString> secondText;  // the second button, shown when not empty
        std::function<void(QWidget* sheet)> onConfirm;
        std::function<void()> onSecond;
    };

    QWidget* header() const { return _header; }
    QList<QWidget*> rows() const { return _rows; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* secondButton() const { return _second; }

    QSize sizeHint() const override;

protected:
    TipsListSheetBase(Frame f, QList<QWidget*> rows, QWidget* parent);

private:
    QWidget* _header = nullptr;
    QList<QWidget*> _rows;
    QPushButton* _confirm = nullptr;
    QPushButton* _second = nullptr;
    QScrollArea* _list = nullptr;
};

template <class T>
class BaseTipsListSheet : public TipsListSheetBase {
public:
    struct Options {
        QString title;
        QList<T> items;
        std::optional<QString> confirmText;
        std::optional<QString> secondText;
        std::function<void(QWidget* sheet)> onConfirm;
        std::function<void()> onSecond;
    };

    explicit BaseTipsListSheet(Options o, QWidget* parent = nullptr)
        : TipsListSheetBase({o.title, o.confirmText, o.secondText, o.onConfirm, o.onSecond}, buildRows(o.items),
                            parent) {}

private:
    static QList<QWidget*> buildRows(const QList<T>& items) {
        QList<QWidget*> rows;
        for (int i = 0; i < items.size(); ++i)
            rows << buildTipsRow(i, items.at(i));
        return rows;
    }
};

// Tips numbered 1, 2, 3 ...
class IndexTipsListSheet : public BaseTipsListSheet<QString> {
    Q_OBJECT
public:
    using BaseTipsListSheet::BaseTipsListSheet;
};

// Tips with a title, a subtitle and an image each.
class TileTipsListSheet : public BaseTipsListSheet<TileItem> {
    Q_OBJECT
public:
    using BaseTipsListSheet::BaseTipsListSheet;
};
