#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The verification-code page: sign-up (mode 0), a forgotten password (1), binding a phone number
// (2) or an e-mail address (3).
class IRegisterVerifyView {
public:
    virtual ~IRegisterVerifyView() = default;
    virtual void showAccountError(const QString& message) = 0;
    virtual void showCodeError(const QString& message) = 0;
    virtual void clearErrors() = 0;
    // The requesting flag or the expected digest changed (the get-code button and Next).
    virtual void stateChanged() = 0;
    virtual void focusCode() = 0;
    virtual void close() = 0;
    virtual void openRegisterInfo(const QString& account, const QString& code) = 0;
    // Pushes the password page; replace: this page closes and the new one takes its place.
    virtual void openSetPwd(int mode, const QString& account, const QString& code, bool replace) = 0;
};

class RegisterVerifyLogic : public QObject {
    Q_OBJECT
public:
    enum Mode { SignUp = 0, FindPassword = 1, BindPhone = 2, BindEmail = 3 };
    static constexpr qint64 kGateMs = 10'000;

    RegisterVerifyLogic(int mode, IRegisterVerifyView* view, QObject* parent = nullptr);
    ~RegisterVerifyLogic() override;

    // The code type sent: 1 sign-up, 2 a forgotten password, 3 binding.
    int codeType() const;
    QString title() const;
    QString accountLabel() const;

    // Listens for "account.change" (and, finding a password, "account.setpwd.success").
    void start();

    bool requesting() const { return _requesting; }
    // Next is offered only while a digest is expected.
    bool nextShown() const { return _expectedDigest.has_value(); }

    QCoro::Task<void> getCode(QString account);
    QCoro::Task<void> next(QString account, QString code);

    // account + separator + code, MD5, equal to the expected digest.
    bool _fakeCheckVerifyCode(const QString& account, const QString& code) const;
    static QString codeSeparator();

private:
    QCoro::Task<void> bindAtOnce(QString account, QString code);

    int _mode;
    IRegisterVerifyView* _view;
    std::optional<QString> _expectedDigest;
    bool _requesting = false;
    QHash<QString, qint64> _lastRequest;
    quint64 _changeToken = 0;
    quint64 _setPwdToken = 0;
};

// The sign-up profile page.
class IRegisterInfoView {
public:
    virtual ~IRegisterInfoView() = default;
    virtual void showNameError(const QString& message) = 0;
    virtual void showPasswordError(const QString& message) = 0;
    virtual void clearErrors() = 0;
    virtual void busyChanged() = 0;
    virtual void close() = 0;
};

class RegisterInfoLogic : public QObject {
    Q_OBJECT
public:
    RegisterInfoLogic(QString account, QString code, IRegisterInfoView* view, QObject* parent = nullptr);

    static constexpr const char* kGender = "1";
    bool busy() const { return _busy; }
    // The avatar control reports its address here.
    void setAvatar(const std::optional<QString>& url) { _avatar = url; }

    QCoro::Task<void> _submitProfile(QString nickname, QString password);

private:
    QString _account;
    QString _code;
    IRegisterInfoView* _view;
    std::optional<QString> _avatar;
    bool _busy = false;
};

// The new-password page: mode 1 sets a forgotten password, mode 2 binds the account with one.
class ISetPwdView {
public:
    virtual ~ISetPwdView() = default;
    virtual void showPasswordError(const QString& message) = 0;
    virtual void clearErrors() = 0;
    virtual void busyChanged() = 0;
    virtual void close() = 0;
};

class SetPwdLogic : public QObject {
    Q_OBJECT
public:
    SetPwdLogic(int mode, QString account, QString code, ISetPwdView* view, QObject* parent = nullptr);

    static QString title() { return QStringLiteral("设置新密码"); }
    bool busy() const { return _busy; }
    QCoro::Task<void> _onNext(QString password);

private:
    QCoro::Task<void> _submitProfile(QString password);
    QCoro::Task<void> _bindAccount(QString password);

    int _mode;
    QString _account;
    QString _code;
    ISetPwdView* _view;
    bool _busy = false;
};
