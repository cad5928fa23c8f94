#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// The end-of-list line: "--- text ---", centred, in the small body style.
class RefreshListNoMoreWidget : public QWidget {
    Q_OBJECT
public:
    explicit RefreshListNoMoreWidget(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The three parts as shown, joined.
    QString shownText() const;

private:
    QLabel* _before = nullptr;
    QLabel* _text = nullptr;
    QLabel* _after = nullptr;
};
