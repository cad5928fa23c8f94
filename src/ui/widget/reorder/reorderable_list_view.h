#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QScrollArea>
#include <functional>

class QTimer;
class QVariantAnimation;

// A short list of keyed rows that the user sorts by dragging each row's SortHandleWidget: the
// row lifts with a shadow and follows the pointer, the others slide aside, the list scrolls at
// its edges, Escape puts everything back, and a drop reports once (from, to, new key order).
// Ctrl+Up/Down on a focused handle moves its row by one. Rows are built once per key and kept
// across setKeys.
class ReorderableListView : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        QStringList keys;
        std::function<QWidget*(const QString& key)> itemBuilder;
        std::function<void(int from, int to, const QStringList& order)> onReorder;
    };
    explicit ReorderableListView(Options o, QWidget* parent = nullptr);
    ~ReorderableListView() override;

    // The page's rebuild with its stored order; rows of known keys are kept.
    void setKeys(const QStringList& keys);
    QStringList keys() const { return _keys; }
    QWidget* rowOf(const QString& key) const { return _rows.value(key); }
    bool isDragging() const { return _from >= 0; }
    // The index the dragged row would drop at now (-1 when not dragging).
    int dragTarget() const { return _to; }

    static constexpr int kAutoScrollEdge = 48;
    static constexpr int kShadowBlur = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void relayout(bool animate);
    QList<int> heights() const;
    int indexOfHandle(QObject* handle) const;
    void beginDrag(int index, QPoint globalPos);
    void dragTo(QPoint globalPos);
    void drop();
    void cancelDrag();
    void endDrag();
    void autoScrollStep();
    void moveByKeyboard(int index, int delta, QWidget* handle);
    void placeRows(const QList<int>& tops, bool animate);

    Options _o;
    QStringList _keys;
    QHash<QString, QWidget*> _rows;
    QWidget* _content = nullptr;
    QTimer* _autoScroll = nullptr;
    QHash<QWidget*, QVariantAnimation*> _slides;
    int _from = -1;
    int _to = -1;
    int _grabOffset = 0;
    QPoint _lastGlobal;
    QPointer<QWidget> _dragHandle;
};
