/*
 * Shows a credit card's limit as the value part of a form row and lets the user pick the repayment
 * day in a sheet. The day travels as text: startOf splits it into a segment index and a day to
 * open the sheet with, and choose joins the two again through CreditInfo::buildPayDate. A tap on
 * the day grid ends the choice: the sheet closes and the caller's callback gets the text.
 */
#include "ui/asset/submit/set_credit_sheets.h"

#include "generated/s.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/datepicker/choose_date_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// ---- SetCreditLimitWidget

SetCreditLimitWidget::SetCreditLimitWidget(std::optional<double> limit, std::optional<Asset> sharedCard,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("setCreditLimit"));
    const S& s = S::of();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::s);
    // A negative limit counts as not set, while 0 is a real limit and is shown as an amount.
    const bool ownLimit = limit && *limit >= 0;
    if (ownLimit) {
        const QString text = date_utils::formatMoney(*limit);
        row->addWidget(themedLabel(text, textformat::body, false));
        _texts << text;
    }
    if (sharedCard) {
        auto* col = new QVBoxLayout;
        col->setSpacing(0);
        QLabel* name = themedLabel(sharedCard->name, textformat::body, false);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A shared card without credit details, or without a limit in them, is shown with 0 rather
        // than left out.
        const double cardLimit = sharedCard->creditInfo ? sharedCard->creditInfo->limit.value_or(0.0) : 0.0;
        const QString line = s.account_credit_limit() + QStringLiteral(": ") + date_utils::formatMoney(cardLimit);
        QLabel* sub = themedLabel(line, textformat::caption, false);
        sub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        col->addWidget(name);
        col->addWidget(sub);
        row->addLayout(col);
        _texts << sharedCard->name << line;
    }
    if (!ownLimit && !sharedCard) {
        row->addWidget(themedLabel(s.common_not_set(), textformat::body.in(TextColor::Hint), false));
        _texts << s.common_not_set();
    }
    row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
}

// ---- SetCreditPayDateSheet

SetCreditPayDateSheet::Start SetCreditPayDateSheet::startOf(const std::optional<QString>& payDate) {
    if (!payDate || payDate->isEmpty()) return {};
    // The last character marks the kind of day, so it is cut off before the number is read: "5d"
    // gives {1, 5}, while "12" falls through to {0, 12}.
    if (CreditInfo::isLaterPayDate(payDate)) return {1, payDate->chopped(1).toInt()};
    // Text that is not a number becomes day 0, because toInt returns 0 on failure, and so no day
    // is highlighted.
    return {0, payDate->toInt()};
}

SetCreditPayDateSheet::SetCreditPayDateSheet(const std::optional<QString>& payDate,
                                             std::function<void(const QString&)> onChoose, QWidget* parent)
    : BasePage(parent), _onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("setCreditPayDateSheet"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    const Start start = startOf(payDate);
    // Must be set before the segments are built, as they take _mode as their first selected index.
    _mode = start.mode;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::l);
    col->setSpacing(metrics::space::m);
    col->addWidget(buildSimpleSheetHeaderWidget(s.account_pay_date_title()));
    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = s.account_pay_date_fix()}),
                                   new CupertinoSegItem({.text = s.account_pay_date_xdays()})};
    // A segment only changes the mode; the highlighted day stays.
    _segments = new SlidingSegmentedControl(items, _mode, [this](int i) { _mode = i; });
    auto* segRow = new QHBoxLayout;
    segRow->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    segRow->addWidget(_segments);
    col->addLayout(segRow);
    col->addSpacing(metrics::space::s);
    _grid = new DayGridWidget(31, start.day, [this](int day) { choose(day); });
    col->addWidget(_grid);
    col->addStretch(1);
}

void SetCreditPayDateSheet::open(const QWidget* context, const std::optional<QString>& payDate,
                                 std::function<void(const QString&)> onChoose) {
    // The factory captures copies, so it does not depend on the caller's references still being
    // alive when it runs.
    openSheet(context, [payDate, onChoose] { return new SetCreditPayDateSheet(payDate, onChoose); });
}

void SetCreditPayDateSheet::onStart() { setFocus(Qt::OtherFocusReason); }

int SetCreditPayDateSheet::highlighted() const { return _grid->highlighted(); }

void SetCreditPayDateSheet::choose(int day) {
    // The text and the callback are put in locals because closing may destroy this sheet; nothing
    // after closeSheetOf may touch a member. Segment 0 is the fixed day, hence the comparison.
    const QString text = CreditInfo::buildPayDate(day, _mode == 0);
    const std::function<void(const QString&)> onChoose = _onChoose;
    // Closed first: the caller may open the next thing at once.
    closeSheetOf(this);
    if (onChoose) onChoose(text);
}
