#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// The row that shows the server region; a tap opens the region dialog.
class LocationWidget : public QWidget {
    Q_OBJECT
public:
    explicit LocationWidget(QWidget* parent = nullptr);
    QString shownName() const;
    void _showLocationSheet();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* _title = nullptr;
    QLabel* _value = nullptr;
};
