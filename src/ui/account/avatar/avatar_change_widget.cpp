/*
 * Shows the avatar control: a round picture, an optional edit badge and optional chips for a
 * random or an uploaded avatar. The widget turns clicks into calls on AvatarChangeLogic, which
 * decides what happens and answers through the nested View. The View draws the picture and opens
 * the dialogs, the file picker and the crop page, and hands their results back as coroutine
 * values. Widget, View and logic point at one another, so the order in which they are built and
 * destroyed matters.
 */
#include "ui/account/avatar/avatar_change_widget.h"

#include "core/crash/crash_catcher.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/account/avatar/avatar_change_logic.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/toast.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/imagecrop/image_crop_page.h"
#include "ui/parts/imagecrop/upload_image_tips_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/image/circle_image.h"
#include "ui/widget/image/permission_helper.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace avatar_change_widget_impl {

// A round icon chip, named for screen readers and with the same text as its tooltip.
// A pill in the chip colour; focus draws the kit's ring.
class ChipButton : public PressableWidget {
public:
    using PressableWidget::PressableWidget;

protected:
    // A radius of half the height makes both short ends full half circles, whatever the width.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().chipBackground);
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), r - 1);
    }
};

QAbstractButton* chip(const QString& glyph, const QString& name) {
    auto* b = new ChipButton;
    b->setFocusPolicy(Qt::StrongFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(name);
    b->setAccessibleName(name);
    b->setFixedSize(metrics::size::pillButton + metrics::space::l, metrics::size::pillButton);
    auto* icon = new IconView({.glyph = glyph, .size = metrics::size::icon, .role = QStringLiteral("text")});
    icon->setParent(b);
    // Lets clicks on the icon reach the chip, which is the widget that emits clicked.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->move((b->width() - metrics::size::icon) / 2, (b->height() - metrics::size::icon) / 2);
    // The chip colour is read while painting, so a repaint is enough to follow a theme change.
    AppTheme::watch(b, [b] { b->update(); });
    return b;
}

} // namespace avatar_change_widget_impl

// Implements the logic's view interface on the widget's own members. It holds a plain pointer,
// which stays valid because the widget owns the View.
class AvatarChangeWidget::View : public IAvatarChangeView {
public:
    explicit View(AvatarChangeWidget* w) : _w(w) {}

    void showAvatar(const QString& url, bool folded) override {
        // The picture is rebuilt only for a new address; a mere fold or unfold keeps the present
        // one and changes just the badge and the chips.
        if (url != _w->_shownUrl || !_w->_avatar) {
            _w->_shownUrl = url;
            // The old picture is deleted from the event loop, not on the spot, as this call may
            // come from an event that is still being handled.
            if (_w->_avatar) _w->_avatar->deleteLater();
            // The picture fills the circle as it is (a tint would turn it into a silhouette).
            _w->_avatar = buildAvatarLayout(_w, url);
            _w->_avatar->setObjectName(QStringLiteral("avatarImage"));
            _w->_avatar->setParent(_w->_avatarBox);
            _w->_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            _w->_avatar->setGeometry(0, 0, kAvatarSize, kAvatarSize);
            _w->_avatar->show();
            // A new child lies above its siblings, so the badge has to be lifted over the fresh
            // picture again.
            if (_w->_badge) _w->_badge->raise();
        }
        // Badge and chips take turns: folded shows the badge, unfolded the chips. A control that
        // is not foldable is reported as unfolded and so keeps its chips.
        if (_w->_badge) _w->_badge->setVisible(folded);
        if (_w->_chips) _w->_chips->setVisible(!folded);
    }

    QCoro::Task<bool> confirmRandom() override {
        QPointer<AvatarChangeWidget> w(_w);
        // Shared with the dialog's callback, so the flag stays valid however long either side
        // lives. Unless the confirm callback runs it stays false, and the answer is no.
        auto confirmed = std::make_shared<bool>(false);
        auto* credit = new QLabel;
        credit->setObjectName(QStringLiteral("randomAvatarCredit"));
        credit->setWordWrap(true);
        credit->setTextFormat(Qt::RichText);
        const QString author = AppConfig::string("links.avatar_author", QStringLiteral("Zelvo"));
        const QString page = AppConfig::string("links.avatar_author_url");
        // The label shows rich text, so each translated or configured part is escaped; otherwise a
        // "<" or "&" in it would be read as markup.
        credit->setText(
            QStringLiteral("%1<br/><br/>%2 <a href=\"author\" style=\"text-decoration:underline;\">%3</a>%4")
                .arg(S::of().random_avatar_change_tips().toHtmlEscaped(),
                     S::of().random_avatar_change_author_prefix().toHtmlEscaped(), author.toHtmlEscaped(),
                     S::of().random_avatar_change_author_suffix().toHtmlEscaped()));
        // The href "author" is only a marker. The handler ignores it and opens the configured
        // page, or does nothing when none is configured.
        QObject::connect(credit, &QLabel::linkActivated, credit, [page](const QString&) {
            if (!page.isEmpty()) functions::openUrl(page, {.beautyUrl = false});
        });
        platform_utils::DialogReactOptions o;
        // A click outside the dialog must not close it; the user has to answer.
        o.barrierDismissible = false;
        o.messageWidget = credit;
        o.themeColor = AppTheme::current().scheme.error;
        o.confirmCallback = [confirmed] { *confirmed = true; };
        const QString title = S::of().common_tips();
        co_await platform_utils::showDialogReact(_w, title, std::nullopt, o);
        // Also answers no when the widget was destroyed while the dialog was open.
        co_return w&&* confirmed;
    }

    // Waits for the sheet to close and then reads the flag, so closing it without the confirming
    // button counts as a refusal.
    QCoro::Task<bool> showUploadTips() override {
        auto confirmed = std::make_shared<bool>(false);
        const std::function<QWidget*()> builder = [confirmed] {
            return new UploadImageTipsSheet([confirmed] { *confirmed = true; });
        };
        co_await showSheet(_w, builder);
        co_return *confirmed;
    }

    QCoro::Task<std::optional<QString>> pickImage() override {
        // This dialog blocks in its own event loop, so the coroutine does not suspend here. A
        // cancelled dialog returns an empty string, which is turned into none.
        const QString file = QFileDialog::getOpenFileName(_w, S::of().common_tips(), QString(),
                                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
        if (file.isEmpty()) co_return std::nullopt;
        co_return file;
    }

    QCoro::Task<std::optional<QString>> cropImage(const QString& path) override {
        // The ratio 1.0 asks for a square, with 640 by 640 as the smallest size passed to the
        // page.
        auto* page = new ImageCropPage(path, 1.0, {.minWidth = 640, .minHeight = 640});
        const std::optional<QString> file = co_await gotoPage4Result<QString>(_w, page);
        co_return file;
    }

    void toast(const QString& text) override { Toast::show(_w, text); }
    void onNoImagePermission(const QString& error) override { permission_helper::onNoImagePermission(_w, error); }

private:
    AvatarChangeWidget* _w;
};

AvatarChangeWidget::AvatarChangeWidget(Options o, QWidget* parent)
    : QWidget(parent), _view(std::make_unique<View>(this)) {
    using avatar_change_widget_impl::chip;
    setObjectName(QStringLiteral("avatarChangeWidget"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, metrics::space::l, 0, metrics::space::l);
    col->setSpacing(metrics::space::m);
    _avatarBox = new QWidget;
    _avatarBox->setObjectName(QStringLiteral("avatarBox"));
    _avatarBox->setFixedSize(kAvatarSize, kAvatarSize);
    _avatarBox->setCursor(Qt::PointingHandCursor);
    // The box is a plain QWidget without a click signal, so its mouse events are caught in
    // eventFilter.
    _avatarBox->installEventFilter(this);
    col->addWidget(_avatarBox, 0, Qt::AlignHCenter);
    if (o.foldable) {
        _badge = new IconView(
            {.glyph = QStringLiteral("edit"), .size = metrics::size::icon, .role = QStringLiteral("secondary")});
        _badge->setObjectName(QStringLiteral("avatarEditBadge"));
        _badge->setParent(_avatarBox);
        // The badge and the picture both let the mouse through, so a tap on either arrives at the
        // box.
        _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        _badge->move(kAvatarSize - metrics::size::icon, kAvatarSize - metrics::size::icon);
    }
    if (o.showActions) {
        _chips = new QWidget;
        _chips->setObjectName(QStringLiteral("avatarChips"));
        auto* row = new QHBoxLayout(_chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics::space::m);
        _random = chip(QStringLiteral("refresh"), S::of().a11y_avatar_random());
        _random->setObjectName(QStringLiteral("avatarRandomChip"));
        _upload = chip(QStringLiteral("photo_camera"), S::of().a11y_avatar_upload());
        _upload->setObjectName(QStringLiteral("avatarUploadChip"));
        row->addWidget(_random);
        row->addWidget(_upload);
        col->addWidget(_chips, 0, Qt::AlignHCenter);
    }
    // The empty dependencies make the logic use its real token request and upload. The parent is
    // this widget, but the destructor deletes the logic earlier by hand.
    _logic = new AvatarChangeLogic(_view.get(),
                                   {.avatar = o.avatar,
                                    .showActions = o.showActions,
                                    .foldable = o.foldable,
                                    .confirmRandom = o.confirmRandom,
                                    .onChanged = o.onChanged},
                                   {}, this);
    if (_random) {
        connect(_random, &QAbstractButton::clicked, this,
                [this] { detach(_logic->randomAvatar(), QStringLiteral("random avatar")); });
    }
    if (_upload) {
        connect(_upload, &QAbstractButton::clicked, this,
                [this] { detach(_logic->upload(), QStringLiteral("avatar upload")); });
    }
    // Has to come last: it draws through the View at once, which needs the box, the badge and the
    // chips in place. Without a given avatar it also calls onChanged, so the owner's callback can
    // run before this constructor returns.
    _logic->start();
}

AvatarChangeWidget::~AvatarChangeWidget() {
    // The logic talks to the view until it goes.
    delete _logic;
    _logic = nullptr;
}

bool AvatarChangeWidget::eventFilter(QObject* o, QEvent* e) {
    if (o == _avatarBox && e->type() == QEvent::MouseButtonRelease) {
        _logic->onAvatarTap();
        // The release is used up here and does not reach the box's own handler.
        return true;
    }
    return QWidget::eventFilter(o, e);
}
