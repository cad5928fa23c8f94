#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class User;

// One login method of the profile's binding rows.
struct AccountBind {
    int type = 0; // 2 phone, 6 e-mail, 7 WeChat
    QString title;
    std::optional<QString> value; // "Not Bound" when none
};

class IAccountInfoView {
public:
    virtual ~IAccountInfoView() = default;
    virtual void rebuild() = 0;
    virtual void close() = 0;
    // The server's message when WeChat or an Apple ID is bound to another account.
    virtual void showAlreadyBound(const QString& message) = 0;
};

// The profile page's logic: the nickname, the pending avatar (saved when the page closes), the
// binding rows with binding and unbinding, and signing out.
class AccountInfoLogic : public QObject {
    Q_OBJECT
public:
    explicit AccountInfoLogic(IAccountInfoView* view, QObject* parent = nullptr);
    ~AccountInfoLogic() override;

    // Listens for "account.change" and "account.refresh": closes when nobody is signed in.
    void start();

    static QList<AccountBind> bindRows(const User& user);
    bool inProgress(int type) const { return _binding.contains(type); }

    // The name shown: the user's until the user types another.
    QString shownName() const;
    // The nickname dialog's text: an unchanged or blank name sends nothing; a refused one reverts.
    QCoro::Task<void> _onSetName(QString text);

    // The avatar control's choice; stored when the page closes.
    void setPendingAvatar(const std::optional<QString>& url) { _pendingAvatar = url; }
    const std::optional<QString>& pendingAvatar() const { return _pendingAvatar; }
    QCoro::Task<bool> closing();

    // A phone user with no other method gets only the explanation.
    enum class PhoneAction { None, Explain, ConfirmUnbind };
    PhoneAction phoneAction() const;

    QCoro::Task<void> unBindAccount(int type);
    QCoro::Task<void> _doBindWeiXin(QString code, bool webauth);
    // Sends "logout" and signs out whatever it answers.
    static QCoro::Task<void> _logout();

private:
    IAccountInfoView* _view;
    std::optional<QString> _shownName;
    std::optional<QString> _pendingAvatar;
    QSet<int> _binding;
    quint64 _changeToken = 0;
    quint64 _refreshToken = 0;
};
