/*
 * Builds the strip of three numbered marks that heads each wizard step. buildPageIndicator takes a
 * zero-based step index and lays out marks and joining lines in turn, while buildIndicatorItem
 * styles one mark by whether it is current. Nothing is kept between calls, so showing another step
 * means building a new strip.
 */
#include "ui/cycle/installment/submit/base_installment_submit_page.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/text/themed_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace BaseInstallmentSubmitState {

namespace base_installment_submit_impl {

QWidget* buildIndicatorItem(int number, const QString& label, bool current) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("installmentStep%1").arg(number));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    // Weight and colour both set the current number apart, while the label under it changes colour
    // only.
    const TextFormat f =
        current ? textformat::title.bold().in(TextColor::Accent) : textformat::title.in(TextColor::Hint);
    QLabel* mark = themedLabel(QString::number(number), f, false);
    mark->setAlignment(Qt::AlignCenter);
    col->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* text = themedLabel(label, current ? textformat::caption.in(TextColor::Accent) : textformat::caption, false);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

// The minimum width keeps a stretch of line between two marks even when long labels take up the
// row.
QWidget* joiner(int i) {
    auto* line = new DividerLine(QStringLiteral("installmentStepLine%1").arg(i));
    line->setMinimumWidth(metrics::space::xl);
    return line;
}

} // namespace base_installment_submit_impl

using namespace base_installment_submit_impl;

QWidget* buildPageIndicator(int current) {
    const S& s = S::of();
    auto* card = new ZVTapRow;
    card->setObjectName(QStringLiteral("installmentStepIndicator"));
    const double r = metrics::radius::m;
    card->setCorners({r, r, r, r});
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::s);
    row->addStretch(1);
    // Marks count from 1 but current counts from 0: with current 1 only the second comparison
    // holds, so mark 2 is accented. A value outside 0 to 2 accents none.
    row->addWidget(buildIndicatorItem(1, s.installment_step_1(), current == 0));
    row->addWidget(joiner(1), 1, Qt::AlignVCenter);
    row->addWidget(buildIndicatorItem(2, s.repeattast_sort_type(), current == 1));
    row->addWidget(joiner(2), 1, Qt::AlignVCenter);
    row->addWidget(buildIndicatorItem(3, s.installment_step_3(), current == 2));
    row->addStretch(1);
    return card;
}

} // namespace BaseInstallmentSubmitState
