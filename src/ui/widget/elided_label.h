#pragma once

#include <QtWidgets/QLabel>

// A one-line label that cuts its text with an ellipsis to the width it is given. Its size hint
// asks for the whole text; its minimum is an ellipsis, so a layout may narrow it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return _full; }
    bool isElided() const { return text() != _full; }
    // Width of the whole text in the label's font.
    int fullWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refit();
    QString _full;
    mutable int _fullWidth = -1;
};
