/*
 * Draws the yearly report card and hosts it on a page that can restyle it and write it to an image
 * file. onStart() loads the config from the parameters; only when that succeeds is a
 * YearCardWidget created, and the bar's actions do nothing without one. The card gets its own
 * copies of config and theme, so the page passes each change on to it. Save and Share both go
 * through capturePicture(), which grabs the live widget, so the file shows the card at its current
 * size and look. A busy flag keeps these two from overlapping.
 */
#include "ui/share/yearcard/share_card_page.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/account/avatar_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/state/async_view.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/log_categories.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace share_card_page_impl {

using namespace year_card_logic;

constexpr int kMaxCardWidth = 400;
constexpr int kCardRadius = 16;
constexpr int kTileRadius = 12;
constexpr int kTileIcon = 24;
constexpr int kFooterHeight = 56;
constexpr int kBarIcon = 22;

const TextFormat kTitleFormat = TextFormat{TextRole::Headline, TextColor::Main, 700};
const TextFormat kUsageFormat = TextFormat{TextRole::TitleLarge, TextColor::Main, 700};
const TextFormat kValueFormat = TextFormat{TextRole::TitleLarge, TextColor::Main, 700};
const TextFormat kTileTitleFormat = textformat::bodySmall;
const TextFormat kFooterNameFormat = TextFormat{TextRole::TitleLarge, TextColor::Main, 700};
const TextFormat kFooterFormat = textformat::caption;
const TextFormat kBarFormat = textformat::caption;

ShareCardPage::SaveDialog& saveDialog() {
    // One shared slot for the whole program; while it is empty, onSave() uses the ordinary file
    // dialog.
    static ShareCardPage::SaveDialog d;
    return d;
}

QString usageLine(const YearCardConfig& c) {
    return ComposedTexts::yearlyUsageLine(date_utils::time2Date(c.regTime), QString::number(c.regDays));
}

QString titleOf(const YearCardConfig& c) {
    return QString::number(c.year) + QLatin1Char(' ') + S::of().share_card_title_year();
}

void logShare(const QString& type, const QString& theme) { qCDebug(lcUi) << "ShareYearCard" << type << theme; }

} // namespace share_card_page_impl

using namespace share_card_page_impl;

// ---- the card

YearCardWidget::YearCardWidget(YearCardConfig config, YearCardTheme theme, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _theme(std::move(theme)), _items(_config.getItems()) {
    setObjectName(QStringLiteral("yearCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A real child widget rather than part of the painting: paintEvent() only leaves room for it,
    // and grabbing the card's parent still captures it.
    _avatar = new AvatarWidget(64, this);
    _avatar->setObjectName(QStringLiteral("yearCardAvatar"));
}

void YearCardWidget::setConfig(YearCardConfig config) {
    _config = std::move(config);
    // The items are derived from the config and must be renewed with it. Their number decides the
    // rows, hence the updateGeometry() that follows.
    _items = _config.getItems();
    updateGeometry();
    update();
}

void YearCardWidget::setTheme(YearCardTheme theme) {
    _theme = std::move(theme);
    // A theme brings only colours into the painting and no part of frameFor(), so a repaint is
    // enough here.
    update();
}

// The one source of the card's measures: heightForWidth(), placeAvatar() and paintEvent() all take
// them from here, so the reserved height fits what is drawn. The result depends on the width, the
// fonts and whether the screen counts as a small phone.
YearCardWidget::Frame YearCardWidget::frameFor(int width) const {
    const bool small = Responsive::isSmallPhone(this);
    Frame f{};
    f.side = small ? 16 : 24;
    f.top = small ? 24 : 36;
    f.titleGap = small ? 4 : 12;
    f.avatar = small ? 56 : 64;
    const int inner = std::max(0, width - 2 * f.side);
    const double ratio = small ? 3.0 : 2.6;
    // Two columns share the inner width less one gap, and the height follows from the ratio. At
    // width 400 with sides of 24, inner is 352 and a tile is (352 - gap) / 2 / 2.6 high.
    f.tileHeight = int((inner - metrics::space::m) / 2.0 / ratio);
    const int titleH = QFontMetrics(fontOf(kTitleFormat)).height();
    // Room for two lines of the usage text at one and a half times the font height, as the line
    // wraps beside the avatar.
    const int usageH = int(QFontMetrics(fontOf(kUsageFormat)).height() * 1.5) * 2;
    // The taller of the avatar and the text block decides, with the top margin repeated below it.
    f.headerHeight = f.top + std::max(f.avatar, titleH + f.titleGap + usageH) + f.top;
    f.footerHeight = kFooterHeight;
    return f;
}

int YearCardWidget::heightForWidth(int w) const {
    const Frame f = frameFor(w);
    // Rounds up, so five items take three rows with two gaps between them. With no items there are
    // no rows, and the bound below keeps the gap count from becoming -1.
    const int rows = int((_items.size() + 1) / 2);
    return f.headerHeight + rows * f.tileHeight + std::max(0, rows - 1) * metrics::space::m + f.top + f.footerHeight;
}

QSize YearCardWidget::sizeHint() const { return {kMaxCardWidth, heightForWidth(kMaxCardWidth)}; }

void YearCardWidget::resizeEvent(QResizeEvent*) { placeAvatar(); }

void YearCardWidget::placeAvatar() {
    const Frame f = frameFor(width());
    const QSize s = _avatar->sizeHint();
    // Centres the avatar in its slot using its own size hint: a hint 64 high in a slot of 56
    // starts (56 - 64) / 2 = 4 above the slot.
    _avatar->setGeometry(width() - f.side - s.width(), f.top + (f.avatar - s.height()) / 2, s.width(), s.height());
}

void YearCardWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Frame f = frameFor(width());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    // Everything after this is cut to the rounded outline, including the footer's square fill. The
    // corners stay unpainted, which capturePicture() has to allow for.
    p.setClipPath(clip);
    // A white base, so that a theme background with some transparency does not let the page show
    // through.
    p.fillRect(rect(), Qt::white);
    p.fillRect(rect(), _theme.bg);

    // Header: the title and its star, the usage line; the avatar sits on the right.
    const QColor main = _theme.main;
    // Title and usage line end here, one gap short of the avatar's slot.
    const int textRight = width() - f.side - f.avatar - metrics::space::m;
    const QString title = titleOf(_config);
    const int titleH = QFontMetrics(fontOf(kTitleFormat)).height();
    // The painted width is kept because the star is placed right after the title.
    const int tw = paintTextInColor(p, QRect(f.side, f.top, textRight - f.side, titleH), title, kTitleFormat, main);
    const QRectF starBig(f.side + tw + metrics::space::xs, f.top - 8, 32, 32);
    QColor faint = main;
    faint.setAlphaF(0.35);
    IconSet::paint(p, starBig, QStringLiteral("auto_awesome"), faint);
    // A small solid star on the centre of the faint one: half of 12 is taken off the centre in
    // both directions.
    IconSet::paint(p, QRectF(starBig.center().x() - 6, starBig.center().y() - 6, 12, 12),
                   QStringLiteral("auto_awesome"), main);
    // What remains of the header between its two margins once the title and the gap are taken off
    // the top; longer text wraps inside this box.
    const QRect usage(f.side, f.top + titleH + f.titleGap, textRight - f.side, f.headerHeight - 2 * f.top - titleH);
    p.setPen(main);
    p.setFont(fontOf(kUsageFormat));
    p.drawText(usage, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, usageLine(_config));

    // Tiles in two columns.
    const QColor tileBg = _theme.tileBg.value_or(QColor::fromRgbF(1, 1, 1, 0.5));
    const QColor valueColour = _theme.text.value_or(main);
    const int inner = width() - 2 * f.side;
    const int tileW = (inner - metrics::space::m) / 2;
    for (int i = 0; i < _items.size(); ++i) {
        const CardDataItem& item = _items.at(i);
        const int row = i / 2;
        // Fills the grid row by row: item 3 gets row 1 and column 1, the right tile of the second
        // row.
        const QRect tile(f.side + (i % 2) * (tileW + metrics::space::m),
                         f.headerHeight + row * (f.tileHeight + metrics::space::m), tileW, f.tileHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(tileBg);
        p.drawRoundedRect(QRectF(tile), kTileRadius, kTileRadius);
        const QRect icon(tile.left() + metrics::space::m, tile.center().y() - kTileIcon / 2, kTileIcon, kTileIcon);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // Rendered in device pixels to stay sharp: at a ratio of 2 the picture is 48 pixels wide
        // and still covers 24 units. An asset that gives no picture leaves its place empty, and
        // the texts do not move.
        QImage picture = IconSet::renderAsset(item.icon, QSize(kTileIcon, kTileIcon) * dpr, main);
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(dpr);
            p.drawImage(icon, picture);
        }
        const int left = icon.right() + metrics::space::s;
        const QRect text(left, tile.top(), tile.right() - metrics::space::s - left, tile.height());
        const int vh = QFontMetrics(fontOf(kValueFormat)).height();
        const int th = QFontMetrics(fontOf(kTileTitleFormat)).height();
        // Value and title are centred in the tile as one block, the value on top.
        const int top = text.center().y() - (vh + th) / 2;
        paintAmountText(p, QRect(text.left(), top, text.width(), vh), item.value, kValueFormat, valueColour);
        // A tile's title is a label of ours: smaller in a narrow tile rather than cut.
        paintLabelText(p, QRect(text.left(), top + vh, text.width(), th), item.title, kTileTitleFormat,
                       Qt::AlignLeft | Qt::AlignVCenter, 8, _theme.secondaryText);
    }

    // Footer: the name and the slogan.
    const QRect footer(0, height() - f.footerHeight, width(), f.footerHeight);
    p.fillRect(footer, _theme.footerBg.value_or(main));
    const QColor onFooter(Qt::white);
    const QRect footerInner = footer.adjusted(f.side, 0, -f.side, 0);
    // The name is drawn first because its width decides where the slogan's box may begin.
    const int nw = paintTextInColor(p, footerInner, S::of().app_name(), kFooterNameFormat, onFooter,
                                    Qt::AlignLeft | Qt::AlignVCenter);
    paintTextInColor(p, footerInner.adjusted(nw + metrics::space::m, 0, 0, 0), S::of().app_slogan(), kFooterFormat,
                     onFooter, Qt::AlignRight | Qt::AlignVCenter);
}

// ---- the bar

ShareCardBarItem::ShareCardBarItem(QString glyph, QString label, QWidget* parent)
    : PressableWidget(parent), _glyph(std::move(glyph)), _label(std::move(label)) {
    setAccessibleName(_label);
    setToolTip(_label);
    setRing({.radius = metrics::radius::m});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShareCardBarItem::sizeHint() const {
    // The three small gaps are those above the icon, between icon and label, and below the label,
    // matching paintContent().
    return {std::max(textWidth(kBarFormat, _label), kBarIcon) + 2 * metrics::space::s,
            kBarIcon + QFontMetrics(fontOf(kBarFormat)).height() + 3 * metrics::space::xs};
}

void ShareCardBarItem::paintContent(QPainter& p) {
    QColor c(Qt::white);
    c.setAlphaF(0.8);
    const QRect icon(width() / 2 - kBarIcon / 2, metrics::space::xs, kBarIcon, kBarIcon);
    IconSet::paint(p, QRectF(icon), _glyph, c);
    paintTextInColor(
        p, QRect(0, icon.bottom() + metrics::space::xs, width(), height() - icon.bottom() - metrics::space::xs), _label,
        kBarFormat, c, Qt::AlignHCenter | Qt::AlignTop);
    // The state shade goes on last so that it tints icon and label together.
    const QColor overlay = stateOverlay();
    if (overlay.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    }
}

// ---- the page

void ShareCardPage::setSaveDialogForTest(SaveDialog d) { saveDialog() = std::move(d); }

ShareCardPage::ShareCardPage(ShareCardParams params, QWidget* parent) : BasePage(parent), _params(std::move(params)) {
    setObjectName(QStringLiteral("shareCardPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* close = new KitGlyphButton(
        QStringLiteral("close"), metrics::size::iconLarge,
        QMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s), s.common_close());
    close->setObjectName(QStringLiteral("shareCardClose"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this)) nav->pop();
    });
    // Sits in the app bar's title place and is shown by setBusy() only.
    _spinner = new ActivityIndicator(metrics::size::spinner);
    _spinner->setVisible(false);
    col->addWidget(app_theme::buildAppBar(QString(), {.centerTitle = true, .leading = close, .titleWidget = _spinner}));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("shareCardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    row->addStretch(1);
    _capture = new QWidget;
    _capture->setObjectName(QStringLiteral("shareCardCapture"));
    _capture->setMaximumWidth(kMaxCardWidth);
    _capture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* captureCol = new QVBoxLayout(_capture);
    captureCol->setContentsMargins(0, 0, 0, 0);
    // The large stretch gives the card nearly all the width until it reaches its maximum of 400;
    // beyond that the two side stretches share the rest and keep it centred.
    row->addWidget(_capture, 100);
    row->addStretch(1);
    auto* outer = new QWidget;
    auto* outerCol = new QVBoxLayout(outer);
    outerCol->setContentsMargins(0, 0, 0, 0);
    outerCol->addWidget(body);
    // Takes up the spare height, so a card shorter than the view stays at the top at its own
    // height.
    outerCol->addStretch(1);
    scroll->setWidget(outer);
    _load = new AsyncView(scroll, {});
    // Shown until onStart() swaps in the content or an error.
    _load->showLoading();
    col->addWidget(_load, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("shareCardBar"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, barColor());
    bar->setPalette(pal);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s);
    // Each row ties an icon and a label to the method it runs. The glyph also ends up in the
    // button's object name, so changing an icon changes that name too.
    const struct {
        const char* glyph;
        QString label;
        void (ShareCardPage::*run)();
    } items[] = {{"visibility", s.share_card_data(), &ShareCardPage::toggleData},
                 {"palette", s.common_theme(), &ShareCardPage::toggleStyle},
                 {"share", s.common_share(), &ShareCardPage::onShare},
                 {"save", s.common_save(), &ShareCardPage::onSave}};
    for (const auto& it : items) {
        auto* b = new ShareCardBarItem(QString::fromLatin1(it.glyph), it.label);
        b->setObjectName(QStringLiteral("shareCard_") + QString::fromLatin1(it.glyph));
        // Copied because the lambda outlives both the loop variable and the local table.
        const auto run = it.run;
        connect(b, &QAbstractButton::clicked, this, [this, run] { (this->*run)(); });
        barRow->addWidget(b);
        _bar << b;
    }
    col->addWidget(bar);
    AppTheme::watch(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(p);
    });
}

void ShareCardPage::onStart() {
    // An empty result is the failure case: the error text appears, the bar is disabled and _card
    // stays null, which the action methods check since they can also be called directly.
    _config = share_card::load(_params);
    if (!_config) {
        _load->showError(S::of().login_check_not());
        for (ShareCardBarItem* b : _bar)
            b->setEnabled(false);
    } else {
        _card = new YearCardWidget(*_config, getTheme(_themeIndex));
        _capture->layout()->addWidget(_card);
        _load->showContent();
    }
    setFocus();
}

void ShareCardPage::toggleData() {
    if (!_config || !_card) return;
    // Switches between 1 and 2; a value other than 1 becomes 1. The card holds its own copy, so
    // the changed config has to be passed to it.
    _config->dataView = _config->dataView == 1 ? 2 : 1;
    _card->setConfig(*_config);
}

void ShareCardPage::toggleStyle() {
    if (!_card) return;
    // The index only grows, so getTheme() has to accept numbers past the last theme.
    ++_themeIndex;
    _card->setTheme(getTheme(_themeIndex));
}

// Flag and spinner change together. Each path in onSave() and onShare() that sets busy must clear
// it again, or both stay blocked; the one exception is a page that no longer exists.
void ShareCardPage::setBusy(bool busy) {
    _busy = busy;
    _spinner->setVisible(busy);
}

void ShareCardPage::onSave() {
    if (_busy || !_card) return;
    // Busy from the dialog on: a second Save meanwhile does nothing.
    setBusy(true);
    const QString proposed = QDir(AppPaths::documentsDir()).filePath(getSavedFileName(Clock::now().date()));
    // The dialog runs its own event loop, during which the page can be destroyed. In that case no
    // member may be touched afterwards, not even to clear the busy flag.
    QPointer<ShareCardPage> self(this);
    const QString path = saveDialog() ? saveDialog()(this, proposed)
                                      : QFileDialog::getSaveFileName(this, S::of().common_save(), proposed,
                                                                     QStringLiteral("JPEG (*.jpg)"));
    if (!self) return;
    // Cancelled: nothing is written and no message appears, but the page must become usable again.
    if (path.isEmpty()) {
        setBusy(false);
        return;
    }
    const QString written = capturePicture(path);
    logShare(QStringLiteral("save"), _card->theme().name);
    // Only success is reported here, as capturePicture() has already shown a message for a
    // failure.
    if (!written.isEmpty()) Toast::show(this, S::of().share_card_save_success_pc());
    setBusy(false);
}

void ShareCardPage::onShare() {
    if (_busy || !_card) return;
    const QString dir = AppPaths::privateTempDir();
    // Checked before the page turns busy, so this early return has nothing to reset.
    if (dir.isEmpty()) {
        Toast::error(this, S::of().common_share_failed());
        return;
    }
    setBusy(true);
    const QString path = QDir(dir).filePath(getSavedFileName(Clock::now().date()));
    // Runs the same capture as Save, but into the private temp folder. The file is removed below,
    // the failure message is shown whatever the outcome, and lastWritten() keeps the path of the
    // removed file.
    const QString written = capturePicture(path);
    logShare(QStringLiteral("share"), _card->theme().name);
    // No share sheet on this platform: the picture of the user's figures is not left behind.
    if (!written.isEmpty()) QFile::remove(written);
    Toast::error(this, S::of().common_share_failed());
    setBusy(false);
}

// Checks the target, grabs the card, flattens it onto white and writes it. Each failure shows its
// own message and returns an empty string, so callers need only test the result.
QString ShareCardPage::capturePicture(const QString& path) {
    const QFileInfo info(path);
    // Catches a path that ends in a slash, which has no file name, and a folder that does not
    // exist, before the work of drawing begins.
    if (info.fileName().isEmpty() || !QDir(info.absolutePath()).exists()) {
        qCWarning(lcUi) << "the report card has no folder to go to";
        Toast::error(this, S::of().share_card_image_failed());
        return {};
    }
    // Renders the container with its children, including parts scrolled out of view, at the
    // screen's pixel ratio.
    const QPixmap shot = _capture->grab();
    if (shot.isNull()) {
        Toast::error(this, S::of().share_card_image_failed());
        return {};
    }
    // This format has no transparency, so the white fill decides what the unpainted rounded
    // corners look like in the file.
    QImage image(shot.size(), QImage::Format_RGB32);
    // Without the same ratio the shot would not fill the image: at a ratio of 2, a shot 800 pixels
    // wide covers 400 units of the painter.
    image.setDevicePixelRatio(shot.devicePixelRatio());
    image.fill(Qt::white);
    {
        // The block ends the painter before the image goes to the writer.
        QPainter p(&image);
        p.drawPixmap(0, 0, shot);
    }
    const QString target = info.absoluteFilePath();
    QImageWriter writer(target, imageFormatOf(target));
    if (!writer.write(image)) {
        qCWarning(lcUi) << "writing the report card failed:" << writer.errorString();
        Toast::error(this, S::of().share_card_image_failed());
        return {};
    }
    AppPaths::securePrivateFile(target);
    // Recorded only after a successful write, so a failed attempt leaves the earlier path in
    // place.
    _lastWritten = target;
    return target;
}
