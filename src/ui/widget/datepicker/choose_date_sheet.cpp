/*
 * Lays the days of a month out as tappable circles and hands a tapped day back to the caller
 * through a callback. The sheet puts a header above the grid and forwards the grid's taps together
 * with itself. The filled circle is decided when the grid is built and a tap does not move it, so
 * showing another choice takes a new grid.
 */
#include "ui/widget/datepicker/choose_date_sheet.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace choose_date_sheet {

constexpr int kColumns = 7;
constexpr int kCell = 40;

// One day: a circle filled in the accent when chosen.
class DayButton : public PressableWidget {
public:
    DayButton(int day, bool chosen) : _chosen(chosen) {
        setText(QString::number(day));
        // Reads the text back, so setText() has to come first.
        setAccessibleName(text());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kCell, kCell);
    }
    QSize sizeHint() const override { return {kCell, kCell}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        // A copy, so the bold accent variant for the chosen day leaves the shared body format as
        // it is.
        TextFormat f = textformat::body;
        if (_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::current().scheme.secondary);
            p.drawEllipse(disc);
            f = f.in(TextColor::OnAccent).bold();
        }
        paintText(p, rect(), text(), f, Qt::AlignCenter);
        if (hasFocus()) rowpaint::focusRingEllipse(p, disc);
    }

private:
    bool _chosen;
};

} // namespace choose_date_sheet

// A maxDay below 1 gives an empty grid, and a highlighted day outside 1 to maxDay leaves every
// circle unfilled.
DayGridWidget::DayGridWidget(int maxDay, int highlighted, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _highlighted(highlighted) {
    setObjectName(QStringLiteral("dayGrid"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    grid->setSpacing(metrics::space::xs);
    for (int day = 1; day <= maxDay; ++day) {
        auto* b = new choose_date_sheet::DayButton(day, day == highlighted);
        b->setObjectName(QStringLiteral("day%1").arg(day));
        connect(b, &QAbstractButton::clicked, this, [onTap, day] {
            if (onTap) onTap(day);
        });
        // Days count from 1 and cells from 0: day 7 lands in row 0, column 6, day 8 in row 1,
        // column 0, and day 31 in row 4, column 2. Columns do not stand for weekdays.
        grid->addWidget(b, (day - 1) / choose_date_sheet::kColumns, (day - 1) % choose_date_sheet::kColumns,
                        Qt::AlignCenter);
        _days << b;
    }
}

// Day n sits at index n - 1; a day outside the grid gives null, which callers must check.
QAbstractButton* DayGridWidget::dayButton(int day) const {
    return day >= 1 && day <= _days.size() ? _days.at(day - 1) : nullptr;
}

ChooseDateSheet::ChooseDateSheet(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("chooseDateSheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::l);
    col->setSpacing(metrics::space::m);
    col->addWidget(buildSimpleSheetHeaderWidget(_o.title));
    // The sheet passes itself along so that the callback can close it; nothing here touches the
    // sheet after the call.
    _grid = new DayGridWidget(_o.maxDay, _o.selected, [this](int day) {
        if (_o.onSelect) _o.onSelect(day, this);
    });
    col->addWidget(_grid);
    col->addStretch(1);
}
