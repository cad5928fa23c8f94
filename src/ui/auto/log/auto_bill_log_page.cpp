/*
 * Lists the logged automatic bills as cards with a time, the wrapped parameter text and a chip
 * that opens the bill. The page loads the rows once, after construction, into a model that
 * prepares the parameter texts, and a delegate measures and paints them. Clicking a row copies its
 * parameters; the chip or Shift+Enter shows the bill. Measuring, painting and hit testing share
 * the same layout helpers, so a change to one of those helpers reaches all of its users together.
 */
#include "ui/auto/log/auto_bill_log_page.h"

#include "generated/s.h"
#include "logic/doors/bill_sheet_doors.h"
#include "ui/auto/log/auto_bill_log_presenter.h"
#include "ui/base/base.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

namespace auto_bill_log_page_impl {

constexpr int kPad = metrics::space::m;

QFont boldBody() { return fontOf(textformat::body.bold()); }
QFont paramsFont() { return fontOf(textformat::bodySmall); }

// The parameter text laid out in `width`: broken between words, inside a word only when it is
// wider than a line.
struct LaidParams {
    // Held by pointer because QTextLayout can be neither copied nor moved, while this struct is
    // returned by value.
    std::unique_ptr<QTextLayout> layout;
    int height = 0;
};

// Lays the text out line by line at a fixed line spacing. With a spacing of 16, three lines sit at
// 0, 16 and 32 and the height is 48. The height is never less than one line, so a row without
// parameters keeps its room.
LaidParams layParams(const QString& text, int width) {
    LaidParams out;
    out.layout = std::make_unique<QTextLayout>(text, paramsFont());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(opt);
    const int lineH = QFontMetrics(paramsFont()).lineSpacing();
    out.layout->beginLayout();
    int y = 0;
    for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
        // Callers subtract padding from the width, which can leave zero or less; the line still
        // gets at least 1 pixel.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += lineH;
    }
    out.layout->endLayout();
    out.height = std::max(y, lineH);
    return out;
}

// The chip "View Bill" at the top right of a row's card.
QRect chipRect(const QRect& card) {
    const QString text = S::of().zelvo_auto_see_bill();
    const int w = textWidth(textformat::button, text) + 2 * metrics::space::m;
    const int h = QFontMetrics(boldBody()).height() + metrics::space::s;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. For a card at 0 that
    // is 300 wide, with padding 12 and a chip of 80, the left edge is 299 - 12 - 80 + 1 = 208, so
    // the chip covers 208 to 287 and leaves 12 pixels free. Moving it up by half of the extra
    // height centres it on the time line.
    return QRect(card.right() - kPad - w + 1, card.top() + kPad - metrics::space::s / 2, w, h);
}

class LogDelegate : public QStyledItemDelegate {
public:
    std::function<void(int)> onViewBill;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A view that has no width yet gives 0, which becomes 360; a real width of 150 is raised
        // to 200. The text is then wrapped for that width less the padding on both sides.
        const int width = std::max(200, option.rect.width() > 0 ? option.rect.width() : 360);
        const QString params = index.data(AutoBillLogModel::ParamsRole).toString();
        const int text = layParams(params, width - 2 * kPad).height;
        // The sum mirrors paint(): padding, time line, gap, parameter text, padding. Change both
        // together, or the text will overrun the card or leave a hole.
        return QSize(width, kPad + QFontMetrics(boldBody()).height() + metrics::space::s + text + kPad);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect;
        rowpaint::card(*p, card, rowpaint::groupCorners(true, true, metrics::radius::m));
        const QRect chip = chipRect(card);
        const int lineH = QFontMetrics(boldBody()).height();
        // Starts one padding inside the card and ends one padding before the chip, so a long time
        // text has its own area.
        const QRect timeRect(card.left() + kPad, card.top() + kPad, chip.left() - card.left() - 2 * kPad, lineH);
        paintText(*p, timeRect, index.data(AutoBillLogModel::TimeRole).toString(), textformat::body.bold());
        const QColor accent = colorOf(textformat::button);
        QColor fill = accent;
        fill.setAlphaF(0.12);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(chip, metrics::radius::s, metrics::radius::s);
        paintText(*p, chip, S::of().zelvo_auto_see_bill(), textformat::button, Qt::AlignCenter);
        // QTextLayout::draw() uses the painter's pen, which was switched off for the chip's fill,
        // so the text colour has to be set again here.
        p->setPen(colorOf(textformat::bodySmall));
        const QPoint params(card.left() + kPad, card.top() + kPad + lineH + metrics::space::s);
        layParams(index.data(AutoBillLogModel::ParamsRole).toString(), card.width() - 2 * kPad).layout->draw(p, params);
        if (option.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, QRectF(card), metrics::radius::m);
        p->restore();
    }

    // Takes both the press and the release inside the chip but acts on the release alone. Other
    // events, and clicks elsewhere on the card, return false and are left to the view.
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::MouseButtonPress) return false;
        const auto* m = static_cast<QMouseEvent*>(e);
        if (!chipRect(option.rect).contains(m->position().toPoint())) return false;
        if (e->type() == QEvent::MouseButtonRelease && onViewBill) onViewBill(index.row());
        return true;
    }
};

} // namespace auto_bill_log_page_impl

using namespace auto_bill_log_page_impl;

QStringList AutoBillLogPage::paramLines(const QString& text, int width) {
    const LaidParams laid = layParams(text, width);
    QStringList lines;
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        // The layout stores positions in the text, so each line is cut from the original string.
        lines << text.mid(line.textStart(), line.textLength());
    }
    return lines;
}

// Prepares the parameter texts once, since data() is asked for them at every measuring and
// painting. _params[i] belongs to _rows[i], and data() checks the index against _rows alone, so
// both lists must be changed together inside the model reset.
void AutoBillLogModel::setRows(QList<AutoBillLog> rows) {
    beginResetModel();
    _rows = std::move(rows);
    _params.clear();
    for (const AutoBillLog& r : _rows)
        _params << auto_bill_log_presenter::paramsText(r.params);
    endResetModel();
}

QVariant AutoBillLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const AutoBillLog& r = _rows[index.row()];
    if (role == TimeRole) return date_utils::time2DateTime(r.time);
    if (role == ParamsRole) return _params[index.row()];
    // Time and parameters are joined into one string, so assistive tools can read out what the
    // delegate paints as separate pieces.
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return date_utils::time2DateTime(r.time) + QStringLiteral(", ") + _params[index.row()];
    return {};
}

AutoBillLogPage::AutoBillLogPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("autoBillLogPage"));
    account_widgets::paintCanvas(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(S::of().zelvo_auto_log_title(), {.onTap = [this] {
                                              // The bar is built before the list, so the pointer
                                              // is looked up when the title is tapped rather than
                                              // captured now.
                                              if (_list && _list->listView()) _list->listView()->scrollToTop();
                                          }}));
    _model = new AutoBillLogModel(this);
    auto* delegate = new LogDelegate;
    // Item views do not take ownership of a delegate, so the page becomes its parent and deletes
    // it.
    delegate->setParent(this);
    delegate->onViewBill = [this](int row) { showBill(row); };
    _list = new RefreshListView({.model = _model,
                                 .delegate = delegate,
                                 .emptyView = [] { return new EmptyListHintWidget; },
                                 .noMoreView = [] { return new QWidget; },
                                 .padding = QMargins(kPad, kPad, kPad, kPad),
                                 .separatorHeight = kPad,
                                 .onItemClick = [this](int row) { copyRow(row); }});
    _list->setObjectName(QStringLiteral("autoBillLogList"));
    // Lets eventFilter() see the keys before the list view handles them.
    _list->listView()->installEventFilter(this);
    col->addWidget(_list, 1);
    setFocusProxy(_list->listView());
    // After the first frame, as the list reads its rows once.
    QTimer::singleShot(0, this, [this] {
        _model->setRows(auto_bill_log_presenter::loadRows());
        // Rows of the view are shifted by the list's header rows: with one header, the first log
        // entry is view row 1. The index has to come from the view's own model, as
        // setCurrentIndex() ignores an index of another one.
        if (_model->rowCount() > 0)
            _list->listView()->setCurrentIndex(_list->listView()->model()->index(_list->options().headerCount, 0));
        _list->listView()->setFocus();
    });
}

bool AutoBillLogPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::ShiftModifier) {
            // Undoes the header shift. Without a current item row() is -1, so the result is
            // negative and no bill is opened; the key is consumed all the same.
            const int row = _list->listView()->currentIndex().row() - _list->options().headerCount;
            if (row >= 0 && row < _model->rowCount()) showBill(row);
            return true;
        }
    }
    return BasePage::eventFilter(watched, event);
}

void AutoBillLogPage::copyRow(int row) {
    // Guards against rows outside the log, such as any row while the list is still empty.
    if (row < 0 || row >= _model->rowCount()) return;
    functions::copyToClipboard(_model->index(row).data(AutoBillLogModel::ParamsRole).toString());
}

void AutoBillLogPage::showBill(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    const std::optional<Bill> bill = auto_bill_log_presenter::billOf(_model->rows()[row]);
    // An entry that yields no bill ends with a toast instead of a preview.
    if (!bill) {
        functions::toast(S::of().no_bill_data());
        return;
    }
    // The preview is reached through a replaceable function; while none is installed, the request
    // does nothing.
    if (billSheetDoors().preview) billSheetDoors().preview(this, *bill, true, true);
}

void AutoBillLogPage::open(const QWidget* context) { gotoPage(context, new AutoBillLogPage); }
