#pragma once

#include "bean/asset_type.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the card editor's presenter asks of its page.
class SubmitCardView {
public:
    virtual ~SubmitCardView() = default;
    // true: the card was taken and the editor closes; false: the input stays for another try.
    virtual void onSubmitFinished(bool success) = 0;
};

// The editor's input and the rules of its fields.
namespace card_submit_logic {

inline constexpr int kNameMax = 64;
inline constexpr int kNumberMax = 32;
inline constexpr int kNumberInputMax = 39; // 32 digits with their grouping spaces
inline constexpr int kHolderMax = 32;
inline constexpr int kRemarkMax = 128;

struct Input {
    int type = 0;
    QString name;
    QString number; // as typed, with grouping spaces
    QString holder;
    QString remark;
    std::optional<QStringList> images; // storage keys; none without pictures
};

// The message under each field that fails; none where the field passes.
struct FieldErrors {
    std::optional<QString> name;
    std::optional<QString> number;
    std::optional<QString> holder;
    std::optional<QString> remark;
    bool any() const { return name || number || holder || remark; }
};
FieldErrors check(const Input& in);

// The card sent: texts trimmed, the number without spaces, -1 for a new card, sort 0.
Card buildCard(const Input& in, const std::optional<Card>& edited, const QString& userId);

// The type names of the type sheet, types 0 to 4.
QStringList typeNames();

} // namespace card_submit_logic

// Sends the card and stores what the server gives back; a second submit while one runs is
// refused.
class SubmitCardPresenterImpl : public QObject {
    Q_OBJECT
public:
    explicit SubmitCardPresenterImpl(SubmitCardView* view, QObject* parent = nullptr);

    bool saving() const { return _saving; }
    // false when refused because a save is running.
    QCoro::Task<bool> startSubmit(Card card);

private:
    SubmitCardView* _view;
    bool _saving = false;
};
