/*
 * Draws books and their members as cards, thumbnails, picker rows and avatar chips. The grid
 * delegate and the standalone card widget both go through book_card: coverFor gives a cached cover
 * or starts a load, paint draws with whatever is there, and the load's callback asks for a repaint
 * that looks in the cache again. moreRect is shared by painting and hit testing, so the dots and
 * their tap area stay together. The widgets keep copies of their book and report choices through
 * callbacks, leaving it to the caller to act on them.
 */
#include "ui/parts/book/book_views.h"
#include "ui/widget/page_parts.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/label/colored_label.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace book_views_impl {

constexpr int kNameSize = 16;
constexpr int kCountSize = 12;
constexpr int kSmallIcon = 16;
constexpr int kThumbRadius = 6;
constexpr QSize kChooseThumb{54, 36};

// A weight of 0 keeps the weight the text format already has.
QFont sized(const TextFormat& f, int px, int weight) {
    QFont font = fontOf(f);
    font.setPixelSize(px);
    if (weight) font.setWeight(QFont::Weight(weight));
    return font;
}

void drawText(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, int(align), QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace book_views_impl

namespace book_page {

QVBoxLayout* scrollColumn(QVBoxLayout* page, const QMargins& margins) {
    return page_parts::primaryScrollColumn(page, margins);
}

} // namespace book_page

namespace book_card {

using namespace book_views_impl;

// QRect::right() is the last pixel inside the rectangle, so the + 1 makes the square end flush
// with the card: on a card 200 wide starting at 0, right() is 199 and the square covers 200 - side
// to 199.
QRect moreRect(const QRect& card) {
    const int side = metrics::size::iconLarge + 2 * metrics::space::m;
    return {card.right() - side + 1, card.top(), side, side};
}

// Meant to be called on each paint. A blank cover or an empty size returns null without a request,
// and done runs only when a picture really arrived, so a failed load triggers no repaint from
// here.
QImage coverFor(const Book& book, QSize logical, const QObject* receiver, std::function<void()> done) {
    if (book.isPureCover() || logical.isEmpty()) return {};
    const double dpr = receiver && receiver->isWidgetType()
                           ? Responsive::devicePixelRatio(static_cast<const QWidget*>(receiver))
                           : 1.0;
    // The width is in device pixels, so the picture stays sharp on scaled screens: 300 logical
    // pixels at a ratio of 1.5 ask for 450. The same request serves peek and load, which lets the
    // repaint after a load find the picture.
    const ImageRequest r(book.getCover(), QSize(int(logical.width() * dpr), 0));
    QImage img = NetworkImageCache::instance().peek(r);
    if (!img.isNull()) return img;
    NetworkImageCache::instance().load(r, receiver, [done = std::move(done)](const QImage& loaded) {
        if (!loaded.isNull() && done) done();
    });
    return {};
}

void paint(QPainter& p, const QRect& rect, const Book& book, const QImage& cover, const Flags& flags, bool focused) {
    const ThemeData& theme = AppTheme::current();
    const double radius = flags.largeCorner ? metrics::radius::l : metrics::radius::m;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), radius, radius);
    const bool pure = book.isPureCover();
    QColor text = colorOf(textformat::titleLarge);
    // The card colour goes down first for a blank cover and also while a picture is missing, since
    // the strip colour is then painted over it.
    if (pure || cover.isNull()) {
        p.fillPath(shape, theme.cardColor);
    }
    if (!pure) {
        // This text colour is meant for a picture behind it. The branch without a picture goes
        // back to the title colour below.
        text = AppTheme::color(ColorRole::ImageText);
        if (!cover.isNull()) {
            p.setClipPath(shape);
            // Fill the card, cutting what overflows the longer side.
            const QSizeF scaled = QSizeF(cover.size()).scaled(QSizeF(rect.size()), Qt::KeepAspectRatioByExpanding);
            const QRectF target(rect.center().x() - scaled.width() / 2 + 0.5,
                                rect.center().y() - scaled.height() / 2 + 0.5, scaled.width(), scaled.height());
            // The aspect ratio is kept: a 400 by 400 picture on a 300 by 120 card is scaled to 300
            // by 300, and the clip cuts the 180 extra pixels of height.
            p.drawImage(target, cover);
            // Filled while the clip is still set, so this plain rectangle gets the card's rounded
            // corners too.
            p.fillRect(rect, AppTheme::color(ColorRole::ImageStrip));
            p.setClipping(false);
        } else {
            p.fillPath(shape, AppTheme::color(ColorRole::ImageStrip));
            text = colorOf(textformat::titleLarge);
        }
    }
    const QString name = book.name.value_or(QString());
    const QFont nameFont = sized(textformat::titleLarge, kNameSize, 700);
    const int nameH = QFontMetrics(nameFont).height();
    const bool shared = book.membercount >= 2;
    const int countH = shared ? QFontMetrics(sized(textformat::caption, kCountSize, 0)).height() : 0;
    const int blockH = nameH + (shared ? metrics::space::xs + countH : 0);
    // Name and count are centred as one block. For an unshared book on a card 120 high at top 0
    // with a name 20 high, the centre is 59 and the name starts at 49.
    int y = rect.center().y() - blockH / 2;
    const QRect nameRect(rect.left() + metrics::space::xxl, y, rect.width() - 2 * metrics::space::xxl, nameH);
    drawText(p, nameRect, name, nameFont, text, Qt::AlignCenter);
    if (shared) {
        y += nameH + metrics::space::xs;
        const QFont countFont = sized(textformat::caption, kCountSize, 0);
        const QString count = QString::number(book.membercount);
        const int w = kSmallIcon + metrics::space::hair + QFontMetrics(countFont).horizontalAdvance(count);
        const int x = rect.center().x() - w / 2;
        IconSet::paint(p, QRectF(x, y + (countH - kSmallIcon) / 2.0, kSmallIcon, kSmallIcon), QStringLiteral("group"),
                       text);
        drawText(p, QRect(x + kSmallIcon + metrics::space::hair, y, w, countH), count, countFont, text,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (flags.withMore) {
        QColor dots = text;
        dots.setAlphaF(0.8);
        // Taking the margin off each side of the tap square leaves an icon of iconLarge, so the
        // area that takes taps is larger than the dots drawn.
        const QRect m =
            moreRect(rect).adjusted(metrics::space::m, metrics::space::m, -metrics::space::m, -metrics::space::m);
        IconSet::paint(p, QRectF(m), QStringLiteral("more_vert"), dots);
    }
    if (flags.checked) {
        const int s = metrics::size::iconLarge;
        const int pad = flags.compactCheck ? metrics::space::m : metrics::space::xl;
        // The compact check sits at the right edge, centred vertically; the usual one sits in the
        // bottom right corner, away from the dots at the top.
        const QRect c = flags.compactCheck ? QRect(rect.right() - pad - s, rect.center().y() - s / 2, s, s)
                                           : QRect(rect.right() - pad - s, rect.bottom() - pad - s, s, s);
        IconSet::paint(p, QRectF(c), QStringLiteral("check_circle"), text);
    }
    // Drawn last so that neither the cover nor the marks hide the ring.
    if (focused) rowpaint::focusRing(p, QRectF(rect), radius);
    p.restore();
}

} // namespace book_card

void BookListModel::setBooks(const QList<Book>& books) {
    // A full reset makes attached views drop their current index and selection, so a caller that
    // needs them must restore them afterwards.
    beginResetModel();
    _books = books;
    endResetModel();
}

// The list is flat: a valid parent is a book, and a book has no children.
int BookListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_books.size()); }

QVariant BookListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _books.size()) return {};
    const Book& b = _books.at(index.row());
    if (role == BookRole) return QVariant::fromValue(b);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return b.name.value_or(QString());
    return {};
}

BookItemDelegate::BookItemDelegate(Options o, QAbstractItemView* view)
    : QStyledItemDelegate(view), _o(std::move(o)), _view(view) {}

// The cover load can outlast the view, hence the QPointer in the callback. It repaints the whole
// viewport instead of remembering an index that a model reset could make stale.
void BookItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Book book = index.data(BookListModel::BookRole).value<Book>();
    QPointer<QAbstractItemView> view(_view);
    const QImage cover = book_card::coverFor(book, option.rect.size(), _view, [view] {
        if (view) view->viewport()->update();
    });
    // The current id is asked for on each paint, so a change of book needs only a repaint of the
    // view. Without the callback no card is checked.
    const bool current = _o.currentBookId && _o.currentBookId() == book.bookid;
    book_card::paint(*p, option.rect, book, cover,
                     {.checked = current, .largeCorner = _o.largeCorner, .withMore = bool(_o.onMore)},
                     (option.state & QStyle::State_HasFocus) && _view->hasFocus());
}

QSize BookItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The grid view sets the cell size itself.
    return {};
}

// Handles only a left release inside the dots, and only when onMore is set. Other events return
// false and take the view's usual path.
bool BookItemDelegate::editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (e->type() != QEvent::MouseButtonRelease || !_o.onMore) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton || !book_card::moreRect(option.rect).contains(me->position().toPoint())) {
        return false;
    }
    // Set before onMore runs, so the flag is already there if the view's click handling happens
    // inside that call. takeMoreTap reads and clears it.
    _moreTapped = true;
    _o.onMore(index.data(BookListModel::BookRole).value<Book>());
    return true;
}

BookItemWidget::BookItemWidget(Book book, Options o, QWidget* parent)
    : PressableWidget(parent), _book(std::move(book)), _o(std::move(o)) {
    setObjectName(QStringLiteral("bookItem"));
    setAccessibleName(_book.name.value_or(QString()));
    // A card with either callback can be pressed, but it takes keyboard focus only when it has
    // onTap.
    setPressable(_o.onTap || _o.onMore);
    setFocusPolicy(_o.onTap ? Qt::StrongFocus : Qt::NoFocus);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the size policy says so, and the card's proportions
    // depend on it.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // A release on the "more" mark opens the book's menu; anything else taps.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click without a position falls through to onTap, even when onMore is set.
        const std::optional<QPoint> at = clickPoint();
        if (_o.onMore && at && book_card::moreRect(rect()).contains(*at))
            _o.onMore(_book);
        else if (_o.onTap)
            _o.onTap(_book);
    });
    AppTheme::watch(this, [this] { update(); });
}

// The ratio is width over height and the result is cut to whole pixels: 300 wide at the default
// ratio gives 121. The ratio must not be 0.
int BookItemWidget::heightForWidth(int w) const { return int(w / _o.ratio); }

QSize BookItemWidget::sizeHint() const {
    return {metrics::size::minSheetWidth, heightForWidth(metrics::size::minSheetWidth)};
}

void BookItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPointer<BookItemWidget> self(this);
    const QImage cover = book_card::coverFor(_book, size(), this, [self] {
        if (self) self->update();
    });
    book_card::paint(p, rect(), _book, cover,
                     {.checked = _o.checked,
                      .largeCorner = _o.largeCorner,
                      .compactCheck = _o.compactCheck,
                      .withMore = bool(_o.onMore)},
                     hasFocus());
}

namespace BookLabelWrapper {

// The order of the tests is the order on screen. A visible book with 3 members gives the Shared
// badge and then the count, whose invalid colour tells newLayout to show plain text.
QList<Badge> badgesOf(const Book& book) {
    const S& s = S::of();
    QList<Badge> out;
    if (book.bookid == -1) out.append({s.book_default_name(), palette::badgeInitial()});
    if (book.membercount > 1) out.append({s.book_label_share(), palette::badgeShared()});
    if (!book.isVisible()) out.append({s.common_hidden(), palette::badgeHidden()});
    if (book.membercount >= 2) out.append({ComposedTexts::bookMemberCount(book.membercount), QColor()});
    return out;
}

// Returns null when there is nothing to show, so callers must test it. The box has no parent yet;
// the layout it is added to gives it one.
QWidget* newLayout(const Book& book) {
    const QList<Badge> badges = badgesOf(book);
    if (badges.isEmpty()) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("bookLabels"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    for (const Badge& b : badges) {
        if (!b.color.isValid()) {
            row->addWidget(themedLabel(b.text, textformat::bodySmall, false));
            continue;
        }
        TextStyle style = AppTheme::current().bodySmall;
        style.color = AppTheme::color(ColorRole::OnAccent);
        row->addWidget(new ColoredLabel({.text = b.text,
                                         .backgroundColor = b.color,
                                         .margin = QMargins(metrics::space::xs, 0, metrics::space::xs, 0),
                                         .textStyle = style}));
    }
    row->addStretch(1);
    return box;
}

} // namespace BookLabelWrapper

BookThumb::BookThumb(const Book& book, QSize size, QWidget* parent) : QWidget(parent), _book(book), _size(size) {
    setFixedSize(size);
    AppTheme::watch(this, [this] { update(); });
}

void BookThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), book_views_impl::kThumbRadius, book_views_impl::kThumbRadius);
    // The placeholder is painted first in each case: it is the whole picture for a blank cover and
    // the stand-by while another loads.
    p.fillPath(shape, palette::coverPlaceholder(AppTheme::current().isDark()));
    if (_book.isPureCover()) return;
    QPointer<BookThumb> self(this);
    const QImage img = book_card::coverFor(_book, _size, this, [self] {
        if (self) self->update();
    });
    if (img.isNull()) return;
    p.setClipPath(shape);
    const QSizeF scaled = QSizeF(img.size()).scaled(QSizeF(_size), Qt::KeepAspectRatioByExpanding);
    // Negative offsets centre the overflow: a 108 by 108 picture on a 54 by 36 thumbnail becomes
    // 54 by 54 and is drawn from y = -9, with the clip cutting 9 pixels at top and bottom.
    p.drawImage(QRectF((_size.width() - scaled.width()) / 2, (_size.height() - scaled.height()) / 2, scaled.width(),
                       scaled.height()),
                img);
}

// A press on the row and a click on its mark both report the book through the same callback. The
// row's own handler does not change the mark, so showing a new choice is up to the caller.
BookItemForChooseWidget::BookItemForChooseWidget(const Book& book, bool selected, bool single,
                                                 std::function<void(const Book&)> onChoose, QWidget* parent)
    : PressableWidget(parent), _book(book), _selected(selected), _onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("bookChooseRow"));
    setAccessibleName(book.name.value_or(QString()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setRing({.radius = double(metrics::radius::s)});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onChoose) _onChoose(_book);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::m);
    row->addWidget(new BookThumb(book, book_views_impl::kChooseThumb));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    QLabel* title = themedLabel(book.name.value_or(QString()), textformat::body, false);
    title->setObjectName(QStringLiteral("bookChooseTitle"));
    texts->addWidget(title);
    if (QWidget* labels = BookLabelWrapper::newLayout(book)) texts->addWidget(labels);
    row->addLayout(texts, 1);
    // The two button types have no common pointer type for the conditional, so both arms are cast
    // to their shared base.
    QAbstractButton* mark =
        single ? static_cast<QAbstractButton*>(new QRadioButton) : static_cast<QAbstractButton*>(new QCheckBox);
    mark->setObjectName(QStringLiteral("bookChooseMark"));
    mark->setChecked(selected);
    // The row itself takes the keyboard focus; without this each row would be two tab stops.
    mark->setFocusPolicy(Qt::NoFocus);
    mark->setAccessibleName(book.name.value_or(QString()));
    connect(mark, &QAbstractButton::clicked, this, [this] {
        if (_onChoose) _onChoose(_book);
    });
    row->addWidget(mark);
    AppTheme::watch(this, [this] { update(); });
}

void BookItemForChooseWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().cardColor);
    rowpaint::divider(p, QRectF(rect()));
    paintFocusRing(p);
}

namespace book_views_impl {
constexpr int kChipAvatar = 64;
} // namespace book_views_impl

MemberAvatar::MemberAvatar(QString url, int size, bool selected, QWidget* parent)
    : QWidget(parent), _url(std::move(url)), _size(size), _selected(selected) {
    setFixedSize(size, size);
    AppTheme::watch(this, [this] { update(); });
}

// Paints in layers: placeholder circle, then the picture if it is cached, then the selection
// shade. An empty url stops at the placeholder, with the shade still added when selected.
void MemberAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    p.fillPath(circle, palette::coverPlaceholder(AppTheme::current().isDark()));
    if (!_url.isEmpty()) {
        const double dpr = devicePixelRatioF();
        // Both sides are in device pixels: an avatar of 64 at a ratio of 2 asks for 128 by 128.
        const ImageRequest r(_url, QSize(int(_size * dpr), int(_size * dpr)));
        QImage img = NetworkImageCache::instance().peek(r);
        if (img.isNull()) {
            QPointer<MemberAvatar> self(this);
            NetworkImageCache::instance().load(r, this, [self](const QImage&) {
                if (self) self->update();
            });
        } else {
            p.setClipPath(circle);
            p.drawImage(QRectF(rect()), img);
            p.setClipping(false);
        }
    }
    if (_selected) {
        QColor shade = Qt::black;
        shade.setAlphaF(0.5);
        p.fillPath(circle, shade);
        // A quarter of the size is taken off each side, so an avatar of 64 gets a check 32 wide in
        // its middle.
        IconSet::paint(p, QRectF(rect()).adjusted(_size / 4.0, _size / 4.0, -_size / 4.0, -_size / 4.0),
                       QStringLiteral("check"), AppTheme::color(ColorRole::OnAccent));
    }
}

BookMemberForChoose::BookMemberForChoose(const BookMember& member, bool selected, std::function<void()> onTap,
                                         QWidget* parent, int avatarSize)
    : PressableWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("bookMemberChip"));
    // A member without a name goes by the id, here and in the visible text. The accessible name is
    // set without the invisible break marks added further down.
    setAccessibleName(member.name.value_or(member.id));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setRing({.radius = double(metrics::radius::m)});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) _onTap();
    });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::hair);
    const int avatar = avatarSize > 0 ? avatarSize : book_views_impl::kChipAvatar;
    col->addWidget(new MemberAvatar(member.avatar.value_or(QString()), avatar, selected), 0, Qt::AlignHCenter);
    // A long name (an e-mail address) wraps after its "@" and dots instead of being cut.
    QString shown = member.name.value_or(member.id);
    shown.replace(QLatin1Char('@'), QStringLiteral("@\u200b")).replace(QLatin1Char('.'), QStringLiteral(".\u200b"));
    QLabel* name = themedLabel(shown, textformat::bodySmall.bold(), true);
    name->setAlignment(Qt::AlignHCenter);
    // The limit makes a long name wrap below the avatar instead of widening the chip.
    name->setMaximumWidth(avatar + metrics::space::l);
    col->addWidget(name, 0, Qt::AlignHCenter);
}
