/*
 * Shows the operation log as a list of cards with a bar of tag chips above it. Both the first
 * showing and a chip selection end in load, which reads the entries for the current tag, puts them
 * in the model and rebuilds the chips from the tags that came back. The delegate measures and
 * paints straight from the model's entries, so its two methods have to agree on the layout. A
 * failed read swaps the list for an error label in the same place.
 */
#include "ui/userlog/user_log_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/userlog/user_log_logic.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_chip.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace user_log_page_impl {

constexpr int kLogPad = metrics::space::m;
constexpr int kLogGap = metrics::space::s;
constexpr TextFormat kLogBadge = textformat::caption.bold();
constexpr TextFormat kLogTag = textformat::bodySmall.bold();
constexpr TextFormat kLogMessage = textformat::body;

int logLineHeight(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }

// Measures the message wrapped to the given width. The 100000 pixel height leaves room for long
// texts, and the width is kept at 1 or more so that a very narrow view still gives a usable
// rectangle. An empty message takes no height.
int logMessageHeight(const QString& text, int width) {
    if (text.isEmpty()) return 0;
    return QFontMetrics(fontOf(kLogMessage))
        .boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text)
        .height();
}

} // namespace user_log_page_impl

using namespace user_log_page_impl;

// ---- model ----

QVariant UserLogModel::data(const QModelIndex& index, int role) const {
    // Gives the message alone, for display and for screen readers; the delegate takes time and tag
    // through at().
    if (!index.isValid() || index.row() >= _logs.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return _logs[index.row()].message;
    return {};
}

// The swap stands between the two reset calls so that attached views drop their old indexes and
// row sizes along with the old entries.
void UserLogModel::setLogs(QList<UserLog> logs) {
    beginResetModel();
    _logs = std::move(logs);
    endResetModel();
}

// ---- delegate ----

UserLogItemDelegate::UserLogItemDelegate(const UserLogModel* model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

// Adds up the same parts that paint lays out: padding, badge line, optional tag line, message,
// padding, and the gap below the card. A change of spacing or font in one method has to be made in
// the other, or messages are cut or leave empty room.
QSize UserLogItemDelegate::sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    const UserLog& log = _model->at(index.row());
    // A view not laid out yet may pass an empty rect; 360 then stands in, so the message is not
    // wrapped to a width of 1.
    const int width = opt.rect.width() > 0 ? opt.rect.width() : 360;
    int h = kLogPad + logLineHeight(kLogBadge) + metrics::space::xs;
    if (log.tag && !log.tag->isEmpty()) h += logLineHeight(kLogTag) + metrics::space::xs;
    // Takes off the card's side margins (space::l twice) and its inner padding (kLogPad twice),
    // which leaves the width paint gives the message.
    h += logMessageHeight(log.message, width - 2 * kLogPad - 2 * metrics::space::l) + kLogPad;
    return {width, h + kLogGap};
}

void UserLogItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    const UserLog& log = _model->at(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The bottom kLogGap of the row stays unpainted and separates this card from the next;
    // sizeHint has added it to the height.
    const QRect card = opt.rect.adjusted(metrics::space::l, 0, -metrics::space::l, -kLogGap);
    rowpaint::card(*p, card, rowpaint::groupCorners(true, true, metrics::radius::m));
    QRect line = card.adjusted(kLogPad, kLogPad, -kLogPad, 0);
    const int bh = logLineHeight(kLogBadge);
    line.setHeight(bh);
    const QString number = QString::number(index.row() + 1);
    // The badge widens with its number, so row 100 gets a wider one than row 9, and the time
    // starts after it.
    const int bw = QFontMetrics(fontOf(kLogBadge)).horizontalAdvance(number) + metrics::space::s;
    QColor badge = AppTheme::current().scheme.secondary;
    badge.setAlphaF(0.15);
    p->setPen(Qt::NoPen);
    p->setBrush(badge);
    p->drawRoundedRect(QRectF(line.left(), line.top(), bw, bh), metrics::radius::s, metrics::radius::s);
    paintText(*p, QRect(line.left(), line.top(), bw, bh), number, kLogBadge, Qt::AlignCenter);
    paintText(*p, line.adjusted(bw + metrics::space::s, 0, 0, 0), user_log::timeText(log.time), textformat::caption);
    // QRect::bottom() is top + height - 1, hence the + 1: a line at top 10 with height 12 has
    // bottom 21, and the next part starts at 22 plus the spacing.
    int y = line.bottom() + 1 + metrics::space::xs;
    if (log.tag && !log.tag->isEmpty()) {
        const int th = logLineHeight(kLogTag);
        paintText(*p, QRect(line.left(), y, line.width(), th), QStringLiteral("#") + *log.tag, kLogTag);
        y += th + metrics::space::xs;
    }
    // paintText draws a single line, so the wrapped message is drawn directly, in the font
    // logMessageHeight measured with.
    p->setFont(fontOf(kLogMessage));
    p->setPen(colorOf(kLogMessage));
    p->drawText(QRect(line.left(), y, line.width(), card.bottom() - y), Qt::TextWordWrap, log.message);
    if (opt.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, QRectF(card), metrics::radius::m);
    p->restore();
}

// ---- page ----

UserLogPage::UserLogPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("userLogPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(S::of().user_log_title(), {.centerTitle = false, .tapScrollToTop = true}));
    _chipBar = new QWidget;
    _chipBar->setObjectName(QStringLiteral("userLogChips"));
    auto* wrap = new ZVWrapLayout(metrics::space::s, metrics::space::s, _chipBar);
    wrap->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    _chipBar->hide();
    col->addWidget(_chipBar);
    _error = themedLabel(QStringLiteral("ERROR"), textformat::body, false);
    _error->setObjectName(QStringLiteral("userLogError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->hide();
    // The error label and the list have the same stretch; load shows one and hides the other, so
    // the visible one takes the space.
    col->addWidget(_error, 1);
    RefreshListView::Options o;
    o.model = &_model;
    o.delegate = new UserLogItemDelegate(&_model, this);
    o.emptyView = [this]() -> QWidget* {
        // Until a read has succeeded the empty view stays blank, so the page does not claim there
        // is no data before it has looked.
        if (!_loaded) return new QWidget;
        auto* empty = new EmptyListHintWidget({.hint = S::of().common_no_data(), .showImage = true});
        empty->setObjectName(QStringLiteral("userLogEmpty"));
        return empty;
    };
    o.padding = QMargins(0, metrics::space::s, 0, metrics::space::l);
    o.onItemClick = [this](int row) { copyAt(row); };
    _list = new RefreshListView(std::move(o));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    col->addWidget(_list, 1);
    setFocusProxy(_list->listView());
}

void UserLogPage::open(const QWidget* context) { gotoPage(context, new UserLogPage); }

void UserLogPage::onStart() { load(); }

void UserLogPage::load() {
    try {
        // The read comes before any change to the page: if it throws, the model, the chips and
        // _loaded keep their former state, and the handler just hides the list and the chip bar.
        user_log::Entries e = user_log::load(_tag);
        _loaded = true;
        _model.setLogs(std::move(e.logs));
        buildChips(e.tags);
        _error->hide();
        _list->show();
    } catch (const std::exception& ex) {
        qCWarning(lcDb) << "user log not read:" << ex.what();
        _error->show();
        _list->hide();
        _chipBar->hide();
    }
    _list->setOptions(_list->options());
}

// Throws the old chips away and builds new ones, so pointers from an earlier chips() call must not
// be kept across a load.
void UserLogPage::buildChips(const QStringList& tags) {
    kit::clearLayout(_chipBar->layout());
    _chips.clear();
    // Without tags there is nothing to choose between, so the bar goes, the chip for all entries
    // included.
    _chipBar->setVisible(!tags.isEmpty());
    if (tags.isEmpty()) return;
    const ZVChip::Look look{.fontSize = 12, .hintWhenUnmarked = true};
    auto add = [&](const QString& label, std::optional<QString> tag) {
        auto* chip = new ZVChip(QStringLiteral("#") + label, look);
        // The comparison is between optionals: no tag marks the chip for all entries, while an
        // empty tag is a value of its own and marks the chip reading just "#".
        chip->setMarked(_tag == tag);
        chip->setAccessibleName(QStringLiteral("#") + label);
        connect(chip, &QAbstractButton::clicked, this, [this, tag] {
            // A click on the chosen chip does not read the database again.
            if (_tag != tag) selectTag(tag);
        });
        _chipBar->layout()->addWidget(chip);
        _chips << chip;
    };
    add(S::of().all(), std::nullopt);
    for (const QString& t : tags)
        add(t, t);
}

void UserLogPage::selectTag(const std::optional<QString>& tag) {
    // Stored before load, which reads _tag for the query and for marking the chips.
    _tag = tag;
    load();
}

// Rows out of range and empty messages are ignored, so the clipboard keeps what it held.
void UserLogPage::copyAt(int row) const {
    if (row < 0 || row >= _model.rowCount()) return;
    const QString& message = _model.at(row).message;
    if (message.isEmpty()) return;
    functions::copyToClipboard(message);
}
