#pragma once

#include <QtWidgets/QWidget>

class ConfettiView;
class QLabel;

// What the level dialog holds: a party popper, the level text's title and message, and Close,
// under a burst of confetti that starts when it is shown and stops when it goes.
class DepositLevelConfettiWidget : public QWidget {
    Q_OBJECT
public:
    explicit DepositLevelConfettiWidget(const QString& text, QWidget* parent = nullptr);
    ~DepositLevelConfettiWidget() override;

    QString title() const;
    QString message() const;
    QWidget* closeButton() const { return _close; }
    ConfettiView* confetti() const { return _confetti; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QWidget* _close = nullptr;
    ConfettiView* _confetti = nullptr;
    bool _started = false;
};

// Opens the level dialog (not closed by a tap outside); gives its route id.
int showDepositLevelDialog(const QWidget* context, const QString& text);
