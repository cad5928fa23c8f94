#include "ui/cycle/installment/list/installment_item_widget.h"

#include "generated/s.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"
#include "ui/cycle/installment/installment_utils_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace installment_item_widget_impl {

constexpr double kDateTint = 0.08;

QWidget* labelled(const QString& label, const QString& value) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::s);
    row->addWidget(themedLabel(label, textformat::bodySmall, false));
    row->addWidget(themedLabel(value, textformat::bodySmall.in(TextColor::Main), false));
    row->addStretch(1);
    return box;
}

} // namespace installment_item_widget_impl

using namespace installment_item_widget_impl;

InstallmentItemWidget::InstallmentItemWidget(const Installment& plan, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), _plan(plan) {
    setObjectName(QStringLiteral("installmentCard"));
    setRing({.radius = double(metrics::radius::m)});
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
        if (tap) tap();
    });
    const S& s = S::of();
    setAccessibleName(installment_texts::titleOf(plan));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::s);

    auto* head = new QHBoxLayout;
    head->setSpacing(metrics::space::s);
    auto* names = new QVBoxLayout;
    names->setSpacing(metrics::space::hair);
    names->addWidget(themedLabel(installment_texts::titleOf(plan), textformat::title.bold(), false));
    names->addWidget(
        themedLabel(plan.data ? plan.data->asset.value_or(QString()) : QString(), textformat::caption, false));
    head->addLayout(names, 1);
    const auto badge = installment_texts::badgeOf(plan.status);
    head->addWidget(new StatusBadgeWidget({.text = badge.text, .color = QColor::fromRgba(badge.argb)}), 0,
                    Qt::AlignTop);
    col->addLayout(head);

    col->addWidget(new DividerLine(QStringLiteral("installmentCardDivider")));

    // The remaining amounts, one to a line, so that the card fits every width.
    for (const installment_texts::Cell& c : installment_texts::cardCells(plan)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(metrics::space::s);
        line->addWidget(themedLabel(c.label, textformat::bodySmall, false));
        line->addStretch(1);
        line->addWidget(themedLabel(date_utils::formatMoney(c.value), textformat::body.bold(), false));
        col->addLayout(line);
    }

    auto* box = new QWidget;
    _dates = box;
    box->setObjectName(QStringLiteral("installmentCardDates"));
    auto* dates = new QHBoxLayout(box);
    dates->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
    auto* dateCol = new QVBoxLayout;
    dateCol->setSpacing(metrics::space::hair);
    dateCol->addWidget(labelled(s.installment_start_date(), date_utils::time2Date(plan.starttime.value_or(0))));
    if (plan.status == Installment::InProgress) {
        const QDateTime next = installment_utils::getInstallmentNextRepeatDate(
            plan.starttime.value_or(0), QDateTime::fromMSecsSinceEpoch(Clock::nowMs()));
        dateCol->addWidget(labelled(s.installment_next_date_prefix(), next.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    dates->addLayout(dateCol, 1);
    dates->addWidget(themedLabel(installment_texts::progressText(plan), textformat::title.bold(), false));
    col->addWidget(box);

    const installment_texts::Note note = installment_texts::noteOf(plan);
    if (note != installment_texts::Note::None) {
        _note = new PressableWidget;
        _note->setObjectName(QStringLiteral("installmentCardNote"));
        _note->setRing({.radius = double(metrics::radius::s)});
        const QString text =
            note == installment_texts::Note::NotInDebt ? s.installment_incount_not() : s.installment_fee_in_count_not();
        _note->setAccessibleName(text);
        auto* noteRow = new QHBoxLayout(_note);
        noteRow->setContentsMargins(0, metrics::space::xs, 0, metrics::space::xs);
        noteRow->addWidget(themedLabel(text, textformat::caption.in(TextColor::Subtitle), false), 1);
        QPointer<InstallmentItemWidget> self(this);
        connect(_note, &QAbstractButton::clicked, this, [self] {
            if (self) self->showNoteDialog();
        });
        col->addWidget(_note);
    }
}

void InstallmentItemWidget::showNoteDialog() {
    const S& s = S::of();
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = s.common_close();
    detach(platform_utils::showDialogReact(this, s.installment_incount_not(), s.installment_incount_not_tips(), o),
           QStringLiteral("installment note"));
}

void InstallmentItemWidget::paintContent(QPainter& p) {
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(rect()), {r, r, r, r});
    if (_dates) {
        // The dates sit on a light wash of the accent.
        QColor tint = AppTheme::current().scheme.secondary;
        tint.setAlphaF(kDateTint);
        const double s = metrics::radius::s;
        rowpaint::card(p, QRectF(_dates->geometry()), {s, s, s, s}, tint);
    }
    PressableWidget::paintContent(p);
}
