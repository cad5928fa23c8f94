#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class ZVListTile;

// The proxy dialog's content: protocol (HTTP or none), host and port, a test, Cancel and Save.
class ProxySettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ProxySettingsPage(QWidget* parent = nullptr);
    ~ProxySettingsPage() override;
    // The dialog that a tap outside does not close.
    static int open(const QWidget* context);

    bool hasValue() const { return _on; }
    int testResult() const { return _result; }
    bool testing() const { return _testing; }
    QLineEdit* hostField() const { return _host; }
    QLineEdit* portField() const { return _port; }
    QLabel* hostError() const { return _hostError; }
    QLabel* portError() const { return _portError; }
    ZVListTile* protocolRow() const { return _protocol; }
    QWidget* testButton() const { return _test; }
    QWidget* saveButton() const { return _save; }
    QWidget* cancelButton() const { return _cancel; }

    void switchProtocol();
    // Validates; true when it stored and closed.
    bool save();
    void startTest();

private:
    void refresh();
    void close();

    QString _storedAtOpen;
    bool _on = false;
    int _result = 0;
    bool _testing = false;
    ZVListTile* _protocol = nullptr;
    QLabel* _protocolValue = nullptr;
    QWidget* _fields = nullptr;
    QLineEdit* _host = nullptr;
    QLineEdit* _port = nullptr;
    QLabel* _hostError = nullptr;
    QLabel* _portError = nullptr;
    QWidget* _testRow = nullptr;
    QWidget* _test = nullptr;
    QWidget* _spinner = nullptr;
    QLabel* _resultLabel = nullptr;
    QWidget* _save = nullptr;
    QWidget* _cancel = nullptr;
};
