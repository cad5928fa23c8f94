/*
 * Draws the home header card and keeps it in step with its data. A new list, a new cover or a
 * submitted current book runs rebuild(), which settles the cover, asks for its picture and, unless
 * the card is cover-only, replaces the whole content widget with fresh labels and a new book pill.
 * The background is not part of that content: paintEvent draws picture, overlay and strip beneath
 * it from _image and _shownCover. The picture arrives through a callback that only repaints, so
 * the texts do not wait for it.
 */
#include "ui/home_page/main_header_widget.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "ui/home_page/main_header_logic.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/events.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace main_header_widget_impl {

constexpr int kPillHeight = 28;

// The book pill: the current book's name and a right arrow; a button only when the book list is
// there to open.
class BookPill : public PressableWidget {
public:
    BookPill(bool onImage, bool tappable) : _onImage(onImage) {
        setObjectName(QStringLiteral("headerBookPill"));
        const Book& book = BookManager::instance().currentBook();
        // A missing name and an empty one both give the default name, so *book.name is read only
        // when the optional holds a value.
        setText(book.name.value_or(QString()).isEmpty() ? S::of().book_default_name() : *book.name);
        setAccessibleName(S::of().a11y_book_entry_button());
        setEnabled(tappable);
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        if (tappable) {
            setCursor(Qt::PointingHandCursor);
            connect(this, &QAbstractButton::clicked, this,
                    [this] { home_routes::open(this, QStringLiteral("book_list")); });
        }
        AppTheme::watch(this, [this] { update(); });
    }
    QSize sizeHint() const override {
        return {metrics::space::m + textWidth(textformat::body, text()) + metrics::space::hair + metrics::size::icon +
                    metrics::space::s,
                kPillHeight};
    }
    // The minimum equals the hint, so the layout does not squeeze the pill below the full name.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = _onImage ? AppTheme::color(ColorRole::ImageText) : t.bodyLarge.color;
        QColor bg = _onImage ? AppTheme::color(ColorRole::ImageStrip) : t.canvasColor;
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        // Half a pixel in on each side: a pill 28 high gives a box 27 high and a corner radius of
        // 13.5, which makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (hasFocus()) rowpaint::focusRing(p, box, box.height() / 2, {.color = t.scheme.secondary, .width = 1.5});
        // The arrow is placed from the right edge and the text takes what is left, using the gaps
        // that sizeHint adds up; change both together.
        const int arrowX = width() - metrics::space::s - metrics::size::icon;
        paintTextInColor(p, QRect(metrics::space::m, 0, arrowX - metrics::space::m, height()), text(), textformat::body,
                         fg);
        IconSet::paint(p,
                       QRectF(arrowX, (height() - metrics::size::icon) / 2.0, metrics::size::icon, metrics::size::icon),
                       QStringLiteral("chevron_right"), fg);
    }

private:
    bool _onImage;
};

} // namespace main_header_widget_impl

MainHeaderWidget::MainHeaderWidget(std::shared_ptr<const HomePageDataList> data, std::optional<QString> cover,
                                   bool coverOnly, QWidget* parent)
    : BasePage(parent), _data(std::move(data)), _cover(std::move(cover)), _coverOnly(coverOnly) {
    setObjectName(QStringLiteral("mainHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    start();
    rebuild();
    AppTheme::watch(this, [this] { update(); });
}

std::optional<BaseState::Handlers> MainHeaderWidget::initEventBus() {
    return Handlers().on(events::bookSubmit, [this](const Book& b) {
        if (b.bookid == BookManager::instance().getCurrentBookId()) rebuild();
    });
}

void MainHeaderWidget::setData(std::shared_ptr<const HomePageDataList> data) {
    _data = std::move(data);
    rebuild();
}

void MainHeaderWidget::setCover(std::optional<QString> cover) {
    _cover = std::move(cover);
    rebuild();
}

bool MainHeaderWidget::hasImage() const { return main_header_logic::hasImage(_shownCover); }
QString MainHeaderWidget::balanceLabel() const { return _balanceLabel ? _balanceLabel->text() : QString(); }
QString MainHeaderWidget::balanceText() const { return _balance ? _balance->text() : QString(); }
QString MainHeaderWidget::lineText() const { return _line ? _line->text() : QString(); }

QAbstractButton* MainHeaderWidget::card() const { return qobject_cast<QAbstractButton*>(_content.data()); }

// Keeps the 347 to 140 shape: a width of 694 gives a height of 280.
int MainHeaderWidget::heightForWidth(int w) const { return qRound(w / kAspect); }
QSize MainHeaderWidget::sizeHint() const { return {347, heightForWidth(347)}; }

void MainHeaderWidget::rebuild() {
    ++_rebuilds;
    const bool signedIn = AccountManager::instance().isLogin();
    // Must come before loadImage() and hasImage(), which both read _shownCover.
    _shownCover = main_header_logic::coverOf(signedIn, _cover, BookManager::instance().currentBook().getCover(),
                                             Book::DEFAULT_COVER());
    loadImage();
    if (_content) {
        // Hidden at once, as deleteLater() removes the old content only when control is back in
        // the event loop. The delay also lets a click handler of the old card finish if it led
        // here.
        _content->hide();
        _content->deleteLater();
    }
    _content = nullptr;
    update();
    // A cover-only header stops with no content, so its labels stay null and the text getters
    // return empty strings.
    if (_coverOnly) return;
    const bool image = hasImage();
    const DateFilter period = _data ? _data->dateFilter : DateFilter::newMonthFilter();
    const main_header_logic::Texts texts =
        main_header_logic::texts(period, _data.get(), CurrencyHelper::getCommonCurrencySign());
    // Over a cover picture every text takes the picture's text colour.
    auto over = [image](TextFormat f) { return image ? f.in(ColorRole::ImageText) : f; };
    // A press on the card opens the statistics of its period.
    auto* card = new PressableWidget(this);
    card->setObjectName(QStringLiteral("mainHeaderCard"));
    card->setRing({.radius = metrics::radius::m});
    card->setFocusPolicy(home_routes::hasStatistics() ? Qt::StrongFocus : Qt::NoFocus);
    // The period is captured by value: each rebuild makes a new card whose press opens the period
    // it was built for.
    connect(card, &QAbstractButton::clicked, this, [this, period] {
        if (home_routes::hasStatistics()) home_routes::openStatistics(this, period);
    });
    _content = card;
    _content->setAccessibleName(texts.a11y);
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, 0);
    auto* balanceCol = new QVBoxLayout;
    balanceCol->setSpacing(metrics::space::xs);
    _balanceLabel = themedLabel(texts.balanceLabel, over(textformat::caption), false);
    _balance = fitLabel(texts.balance, over(textformat::headline));
    balanceCol->addWidget(_balanceLabel);
    balanceCol->addWidget(_balance);
    top->addLayout(balanceCol);
    top->addStretch(1);
    _pill = nullptr;
    if (signedIn) {
        _pill = new main_header_widget_impl::BookPill(image, home_routes::hasOpener(QStringLiteral("book_list")));
        top->addWidget(_pill, 0, Qt::AlignTop);
    }
    col->addLayout(top);
    col->addStretch(1);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("headerStrip"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    _line = elidedLabel(texts.line, over(textformat::caption.in(TextColor::Main)));
    stripRow->addWidget(_line);
    col->addWidget(strip);
    // The header has no layout, so the content is fitted by hand here and in resizeEvent. show()
    // is needed because a child added to a visible parent stays hidden.
    _content->setGeometry(rect());
    _content->show();
}

void MainHeaderWidget::loadImage() {
    if (!hasImage()) {
        _image = {};
        _imageFor.clear();
        return;
    }
    // A picture already loaded for this cover is kept, so a rebuild for new data does not blank
    // it. After a failed or pending load _image is null and the load is asked for again.
    if (_imageFor == _shownCover && !_image.isNull()) return;
    _imageFor = _shownCover;
    _image = {};
    const double dpr = devicePixelRatioF();
    // Asks for at least 347 wide, as the header may not be laid out yet: a width of 100 at a pixel
    // ratio of 2 gives 694 pixels.
    const QSize px(qRound(std::max(width(), 347) * dpr), 0);
    const QString url = _shownCover;
    NetworkImageCache::instance().load(ImageRequest(url, px), this, [this, url](const QImage& img) {
        // An answer for an earlier cover can come after the cover changed; it is dropped so it
        // cannot overwrite the newer picture.
        if (url != _imageFor) return;
        _image = img;
        update();
    });
}

void MainHeaderWidget::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    if (_content) _content->setGeometry(rect());
}

void MainHeaderWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    p.setClipPath(clip);
    if (hasImage()) {
        // Until the picture is there (or when it fails) a colour the white texts stay readable on.
        p.fillRect(rect(), AppTheme::color(ColorRole::ImageFallback));
        if (!_image.isNull()) {
            // Scaled to cover the card.
            const QSizeF img = QSizeF(_image.size()) / _image.devicePixelRatio();
            // The larger of the two ratios fills both directions: a 400 by 400 picture on a 347 by
            // 140 card scales by 0.8675 to 347 by 347, starts at y -103.5, and the clip cuts the
            // rest.
            const double scale = std::max(width() / img.width(), height() / img.height());
            const QSizeF drawn = img * scale;
            const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                                drawn.height());
            p.drawImage(target, _image);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(rect(), FontConfigs::getImageOverlay(this));
            // Back to normal blending, or the strip below would be multiplied too.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (!_coverOnly && _line) {
            // One text line plus the s margin above and below, the same height as the strip row in
            // rebuild(), so the band lies behind _line.
            const QRect strip(0, height() - (_line->sizeHint().height() + 2 * metrics::space::s), width(),
                              _line->sizeHint().height() + 2 * metrics::space::s);
            p.fillRect(strip, AppTheme::color(ColorRole::ImageStrip));
        }
    } else {
        p.fillRect(rect(), t.cardColor);
    }
}
