#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class AuthCodeMarks;
class AuthPanelCodeLogic;
class QAbstractButton;
class QGridLayout;
class QLabel;

// The lock's PIN pad: the title, the marks, the round keys and, with biometrics, the face key and
// the way out. Digits come from the keys or the hardware keyboard. Calls back with the outcome;
// closes nothing itself.
class AuthPanelCode : public QWidget {
    Q_OBJECT
public:
    AuthPanelCode(bool biometrics, std::function<void(bool)> callback, QWidget* parent = nullptr);
    ~AuthPanelCode() override;

    QLabel* titleLabel() const { return _title; }
    AuthCodeMarks* marks() const { return _marks; }
    QAbstractButton* key(const QString& name) const; // "0".."9", "delete", "left"
    QLabel* failedLink() const { return _failed; }
    // Four digits are being checked (off the window's thread).
    bool checking() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class View;
    void openErrorSheet();
    void relayoutGaps();

    bool _biometrics;
    std::function<void(bool)> _callback;
    std::unique_ptr<View> _view;
    std::unique_ptr<AuthPanelCodeLogic> _logic;
    QLabel* _title = nullptr;
    AuthCodeMarks* _marks = nullptr;
    QGridLayout* _grid = nullptr;
    QLabel* _failed = nullptr;
    bool _bioStarted = false;
};
