#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class AvatarChangeLogic;
class QAbstractButton;

// The user's round avatar with a random-avatar chip and an upload chip (when showActions); folded
// it shows an edit badge. Reports every new address through onChanged; its owner stores it.
class AvatarChangeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 80;

    struct Options {
        std::optional<QString> avatar;
        bool showActions = false;
        bool foldable = false;
        bool confirmRandom = false;
        std::function<void(const QString&)> onChanged;
    };
    explicit AvatarChangeWidget(Options o, QWidget* parent = nullptr);
    ~AvatarChangeWidget() override;

    QWidget* avatarView() const { return _avatar; }
    QWidget* editBadge() const { return _badge; }
    QAbstractButton* randomChip() const { return _random; }
    QAbstractButton* uploadChip() const { return _upload; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class View;
    std::unique_ptr<View> _view;
    AvatarChangeLogic* _logic = nullptr;
    QWidget* _avatarBox = nullptr;
    QWidget* _avatar = nullptr;
    QWidget* _badge = nullptr;
    QWidget* _chips = nullptr;
    QAbstractButton* _random = nullptr;
    QAbstractButton* _upload = nullptr;
    QString _shownUrl;
};
