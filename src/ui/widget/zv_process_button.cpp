/*
 * Switches a push button between its label and a spinner, with an optional percentage beside the
 * spinner. The busy flag lives in _o.loading and the progress in _share; setLoading() and
 * setShare() change them and leave the visible result to applyLoading(). Colours and minimum size
 * come from look(), which reads the theme at each call.
 */
#include "ui/widget/zv_process_button.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <algorithm>

namespace zv_process_button_impl {
constexpr int kBusyBox = 20;
constexpr int kSpinnerRadius = 8; // its box is 2 r + 4 = 20
constexpr int kHeight = 36;
} // namespace zv_process_button_impl

ProcessButton::ProcessButton(const QString& text, std::function<void()> onTap, Options o, QWidget* parent)
    : ZVPushButtonBase(parent), _onTap(std::move(onTap)), _o(std::move(o)) {
    setObjectName(QStringLiteral("processButton"));
    setTitle(text);
    if (_o.icon) setLeading(_o.icon);
    _busy = new QWidget;
    _busy->setObjectName(QStringLiteral("processBusy"));
    _busy->setFixedSize(zv_process_button_impl::kBusyBox, zv_process_button_impl::kBusyBox);
    _busy->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(_busy);
    l->setContentsMargins(0, 0, 0, 0);
    _spinner = new ActivityIndicator(zv_process_button_impl::kSpinnerRadius);
    l->addWidget(_spinner, 0, Qt::AlignCenter);
    row()->insertWidget(1, _busy, 0, Qt::AlignVCenter);
    if (_o.fullWidth) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button stays enabled while busy, so the flag is tested at the moment of the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!_o.loading && _onTap) _onTap();
    });
    applyLoading();
    startStyling();
    // The spinner takes the label's place, so it is drawn in the label's colour.
    const auto tint = [this] { _spinner->setColor(look().text); };
    tint();
    AppTheme::watch(this, tint);
}

void ProcessButton::setLoading(bool loading) {
    if (loading == _o.loading) return;
    _o.loading = loading;
    // Dropped before applyLoading() runs, so the next busy period starts without an old
    // percentage.
    if (!loading) _share.reset();
    applyLoading();
}

void ProcessButton::setShare(std::optional<double> share) {
    // A share given while idle counts as none, so a late progress report cannot replace the label.
    if (!_o.loading) share.reset();
    if (share == _share) return;
    _share = share;
    applyLoading();
}

void ProcessButton::applyLoading() {
    const bool showShare = _o.loading && _share;
    if (showShare) {
        // The title is saved at the first percentage and not again until it is restored. A null
        // title is kept as an empty, non-null string, because a null _keptTitle means that nothing
        // is saved.
        if (_keptTitle.isNull()) _keptTitle = title().isNull() ? QLatin1String("") : title();
        // Clamped, then cut rather than rounded: 0.456 shows 45% and 1.7 shows 100%.
        const int percent = int(std::clamp(*_share, 0.0, 1.0) * 100);
        label()->setText(QString::number(percent) + QLatin1Char('%'));
    } else if (!_keptTitle.isNull()) {
        label()->setText(_keptTitle);
        _keptTitle = QString();
    }
    label()->setVisible(!_o.loading || showShare);
    if (leading()) leading()->setVisible(!_o.loading);
    _busy->setVisible(_o.loading);
    setCursor(_o.loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    updateGeometry();
}

ZVPushButtonBase::Look ProcessButton::look() const {
    const ThemeData& t = AppTheme::current();
    Look l;
    // When alert and plain are both set, alert wins for fill and text alike.
    const QColor fill = _o.alert ? t.scheme.error : _o.plain ? t.cardColor : t.scheme.secondary;
    const QColor text = _o.alert ? t.scheme.onError : _o.plain ? t.hintColor : t.scheme.onSecondary;
    l.fill = _o.bgColor.value_or(fill);
    l.text = _o.textColor.value_or(text);
    l.minimum = _o.fullWidth ? QSize(0, zv_process_button_impl::kHeight) : QSize(64, zv_process_button_impl::kHeight);
    return l;
}
