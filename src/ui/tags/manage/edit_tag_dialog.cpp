/*
 * Lets the user type a tag's name and pick its colour, then hands both to the caller's onConfirm.
 * TagColorGrid computes its cells from the width alone, and painting and hit testing both use
 * cellRect(), so what is drawn is what is hit. A pick goes through the grid's callback into the
 * dialog's _chosen, and the Save button and the Enter key both end in _onConfirm(). The dialog
 * stores nothing and stays open until its caller closes the route that open() returns.
 */
#include "ui/tags/manage/edit_tag_dialog.h"

#include "generated/s.h"
#include "ui/parts/tags/tag_dialog_frame.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/iconpicker/icon_picker_logic.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace edit_tag_dialog {
constexpr int kColumns = 4;
constexpr double kCellRatio = 1.8; // width to height
constexpr double kRingAlpha = 0.15;
constexpr int kGap = metrics::space::s;
} // namespace edit_tag_dialog

using namespace edit_tag_dialog;

TagColorGrid::TagColorGrid(QColor chosen, std::function<void(const QColor&)> onPick, QWidget* parent)
    : QWidget(parent), _chosen(chosen), _onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("tagColorGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

int TagColorGrid::markedIndex() const { return iconPickerPaletteIndex(_chosen); }

QRect TagColorGrid::cellRect(int index) const {
    // The three gaps come off the width first. With a gap of 8 and a width of 344, w is (344 - 24)
    // / 4 = 80 and h is int(80 / 1.8) = 44; index 5 is column 1 of row 1, at (88, 52).
    const int w = (width() - (kColumns - 1) * kGap) / kColumns;
    const int h = int(w / kCellRatio);
    return {(index % kColumns) * (w + kGap), (index / kColumns) * (h + kGap), w, h};
}

int TagColorGrid::heightForWidth(int w) const {
    // Rounds up so that a part-filled last row counts: 10 colours give (10 + 3) / 4 = 3 rows. The
    // cell sizes must be computed as in cellRect(), or the last row would be cut off.
    const int rows = (int(iconPickerPalette().size()) + kColumns - 1) / kColumns;
    const int cw = (w - (kColumns - 1) * kGap) / kColumns;
    return rows * int(cw / kCellRatio) + (rows - 1) * kGap;
}

QSize TagColorGrid::sizeHint() const {
    const int w = metrics::size::minSheetWidth;
    return {w, heightForWidth(w)};
}

QSize TagColorGrid::minimumSizeHint() const {
    // The gaps come out of the four icon widths, so cells at this size are a little narrower than
    // an icon.
    return {kColumns * metrics::size::icon, heightForWidth(kColumns * metrics::size::icon)};
}

void TagColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor>& palette = iconPickerPalette();
    const int marked = markedIndex();
    for (int i = 0; i < palette.size(); ++i) {
        const QRectF cell = cellRect(i);
        // Cells are wider than high, so the circle takes the shorter side and stays inside its
        // cell.
        const double d = std::min(cell.width(), cell.height());
        const QPointF c = cell.center();
        if (i == marked) {
            QColor ring = palette[i];
            // The ring is the cell's own colour made faint; the solid disc drawn over it has 70%
            // of its diameter.
            ring.setAlphaF(kRingAlpha);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawEllipse(c, d / 2, d / 2);
            p.setBrush(palette[i]);
            p.drawEllipse(c, d * 0.35, d * 0.35);
            // The stroke grows with the cell but stays readable in small ones: d = 28 gives 2, and
            // below d = 21 it stays at 1.5.
            QPen pen(Qt::white, std::max(1.5, d / 14));
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            QPainterPath check;
            check.moveTo(c.x() - d * 0.15, c.y());
            check.lineTo(c.x() - d * 0.04, c.y() + d * 0.11);
            check.lineTo(c.x() + d * 0.16, c.y() - d * 0.1);
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(palette[i]);
            p.drawEllipse(c, d / 2, d / 2);
        }
    }
}

void TagColorGrid::mouseReleaseEvent(QMouseEvent* e) {
    const QList<QColor>& palette = iconPickerPalette();
    for (int i = 0; i < palette.size(); ++i) {
        // The whole cell counts, also the part outside its circle; a release in a gap between
        // cells picks nothing.
        if (cellRect(i).contains(e->position().toPoint())) {
            _chosen = palette[i];
            update();
            if (_onPick) _onPick(_chosen);
            return;
        }
    }
}

EditTagDialog::EditTagDialog(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("editTagDialog"));
    setMinimumWidth(metrics::size::minSheetWidth);
    // The starting colour is the edited tag's own or, for a new tag, the one proposed in the
    // options; the default stands in when that is absent.
    const QColor fallback = QColor::fromRgba(Tag::kDefaultColor);
    if (_o.tag) {
        Tag t = *_o.tag;
        _chosen = t.getTagColor().value_or(fallback);
    } else {
        _chosen = _o.color.value_or(fallback);
    }
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xl, metrics::space::l, metrics::space::xl, metrics::space::l);
    col->setSpacing(metrics::space::m);
    col->addWidget(
        themedLabel(_o.tag ? S::of().tag_edit_tag() : S::of().tag_new_tag(), textformat::title.bold(), false));

    _field = new QLineEdit(_o.tag ? _o.tag->name : QString());
    _field->setObjectName(QStringLiteral("tagNameField"));
    // Qt cuts text that is already longer than the limit, so an existing name beyond it is shown
    // shortened and would be saved that way.
    _field->setMaxLength(tag_ops::kTagNameMaxLength);
    _field->setAlignment(Qt::AlignCenter);
    _field->setPlaceholderText(S::of().tag_new_tag_hint());
    _field->setAccessibleName(S::of().tag_new_tag_hint());
    AppTheme::watch(_field, [f = _field] {
        const ThemeData& t = AppTheme::current();
        f->setFont(fontOf(textformat::body));
        QPalette pal = f->palette();
        pal.setColor(QPalette::Text, colorOf(textformat::body));
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, t.hintColor);
        f->setPalette(pal);
    });
    col->addWidget(_field);
    // The grid has its own copy of the colour; the callback keeps the dialog's copy equal, and
    // that is the one _onConfirm() hands on.
    _grid = new TagColorGrid(_chosen, [this](const QColor& c) { _chosen = c; });
    col->addWidget(_grid);
    _save = new ZVButtonCommon({.text = S::of().common_save(), .onPressed = [this] { _onConfirm(); }});
    _save->setObjectName(QStringLiteral("tagSave"));
    col->addWidget(_save);

    auto refresh = [this] {
        _canSave = !_field->text().trimmed().isEmpty();
        _save->setEnabled(_canSave);
    };
    connect(_field, &QLineEdit::textChanged, this, refresh);
    connect(_field, &QLineEdit::returnPressed, this, [this] { _onConfirm(); });
    // The first text was set before textChanged was connected, so the button's state has to be
    // computed once by hand.
    refresh();
    setFocusProxy(_field);
    _field->setFocus();
}

void EditTagDialog::_onConfirm() {
    const QString name = _field->text().trimmed();
    // Enter reaches this method even while the Save button is disabled, so the name is checked
    // again; one of spaces alone counts as empty.
    if (name.isEmpty()) return;
    if (_o.onConfirm) _o.onConfirm(name, _chosen);
}

int EditTagDialog::open(const QWidget* context, Options o) {
    return tag_ops_view::present(context, new EditTagDialog(std::move(o)), QStringLiteral("edit_tag"));
}
