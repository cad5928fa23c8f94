/*
 * Builds the lock's PIN pad and connects it to AuthPanelCodeLogic. Taps on the round keys and
 * presses on the hardware keyboard go to the logic, and the nested View turns its state into
 * filled marks and a title. The outcome leaves through _callback, which the biometric check also
 * receives. Biometrics decide what the lower left key does, whether the link below the pad exists,
 * and whether a check starts by itself on the first show.
 */
#include "ui/auth/auth_panel_code.h"

#include "core/local_auth.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/auth/pin_code_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace auth_panel_code_impl {

// Also used outside the key class, to centre the help icon on the left key.
constexpr int kKeySize = 68;

// A round key with a thin outline: a digit, or a picture of the asset table.
class RoundKey : public PressableWidget {
public:
    RoundKey(const QString& digit, const QString& asset, QWidget* parent = nullptr)
        : PressableWidget(parent), _asset(asset) {
        setText(digit);
        setFixedSize(kKeySize, kKeySize);
        setCursor(Qt::PointingHandCursor);
        // A click on a key must not take the keyboard focus from the panel, or typed digits would
        // no longer arrive in its keyPressEvent().
        setFocusPolicy(Qt::NoFocus);
        if (!asset.isEmpty()) {
            auto* pic = buildAuthAsset(asset, metrics::size::iconLarge + metrics::space::xs);
            pic->setParent(this);
            // Lets clicks on the picture through to the key beneath it.
            pic->setAttribute(Qt::WA_TransparentForMouseEvents);
            pic->move((kKeySize - pic->width()) / 2, (kKeySize - pic->height()) / 2);
        }
    }
    QSize sizeHint() const override { return {kKeySize, kKeySize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::current();
        QColor ring = t.hintColor;
        ring.setAlphaF(0.2);
        // The pen is 1.5 wide and reaches 0.75 beyond the ellipse, so an inset of 1 keeps the ring
        // from being cut off at the edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isDown()) {
            QColor fill = t.hintColor;
            fill.setAlphaF(0.15);
            p.setBrush(fill);
        } else {
            p.setBrush(Qt::NoBrush);
        }
        // Digits have the ring at all times, and so does a key with neither text nor picture, such
        // as the left key without biometrics. A picture key shows only a filled circle, and only
        // while it is held down.
        if (_asset.isEmpty() || !text().isEmpty()) {
            p.setPen(QPen(ring, 1.5));
            p.drawEllipse(r);
        } else if (isDown()) {
            p.setPen(Qt::NoPen);
            p.drawEllipse(r);
        }
        if (!text().isEmpty()) {
            p.setPen(t.bodyLarge.color);
            p.setFont(TextStyle{t.bodyLarge.color, 24, 500}.font());
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    }

private:
    QString _asset;
};

} // namespace auth_panel_code_impl

// Being nested, it may reach the panel's private labels and marks, so the logic needs to know only
// the interface.
class AuthPanelCode::View : public IAuthPanelCodeView {
public:
    explicit View(AuthPanelCode* w) : _w(w) {}
    void showEntry(int filled, bool error) override {
        _w->_marks->setFilled(filled);
        // The theme is read on each call, so calling this again after a theme change gives the
        // title its new colours.
        const ThemeData& t = AppTheme::current();
        _w->_title->setText(error ? S::of().security_code_verify_failed() : S::of().security_code_title());
        applyTextStyle(_w->_title, t.bodyMedium.with(error ? t.scheme.error : t.bodyMedium.color, metrics::font::body));
    }

private:
    AuthPanelCode* _w;
};

bool AuthPanelCode::checking() const { return _logic && _logic->checking(); }

AuthPanelCode::AuthPanelCode(bool biometrics, std::function<void(bool)> callback, QWidget* parent)
    : QWidget(parent), _biometrics(biometrics), _callback(std::move(callback)), _view(std::make_unique<View>(this)) {
    using auth_panel_code_impl::RoundKey;
    setObjectName(QStringLiteral("authPanelCode"));
    setFocusPolicy(Qt::StrongFocus);
    // The view is made in the initialiser list because the logic takes its pointer here. It is
    // also declared before the logic in the class, so it is destroyed after it. showEntry() uses
    // the title and marks created below and must not be called before they exist.
    _logic = std::make_unique<AuthPanelCodeLogic>(_view.get(), LocalAuthKit::getSecurityCode(), [this](bool ok) {
        if (_callback) _callback(ok);
    });

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::xxl);
    col->setSpacing(metrics::space::l);
    col->addStretch(1);
    col->addWidget(buildAuthAsset(QStringLiteral("assets/icons/ic_security.svg"), 56), 0, Qt::AlignHCenter);
    _title = new QLabel;
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName(QStringLiteral("authCodeTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    col->addWidget(_title);
    _marks = new AuthCodeMarks({.size = metrics::size::icon, .spacing = metrics::space::l, .check = true});
    col->addWidget(_marks, 0, Qt::AlignHCenter);
    col->addSpacing(metrics::space::s);

    auto* pad = new QWidget;
    pad->setObjectName(QStringLiteral("authKeypad"));
    _grid = new QGridLayout(pad);
    _grid->setContentsMargins(0, 0, 0, 0);
    for (int d = 1; d <= 9; ++d) {
        auto* k = new RoundKey(QString::number(d), {});
        k->setObjectName(QStringLiteral("authKey_%1").arg(d));
        connect(k, &QAbstractButton::clicked, this, [this, d] { _logic->onTapNumber(d); });
        // Three keys to a row: 5 gives row 4 / 3 = 1 and column 4 % 3 = 1, the centre of the nine.
        _grid->addWidget(k, (d - 1) / 3, (d - 1) % 3);
    }
    // With biometrics this key shows a picture and repeats the check. Without them it has no
    // picture, gets a help icon instead and opens the error sheet.
    auto* left = new RoundKey({}, biometrics ? QStringLiteral("assets/icons/ic_face_id.png") : QString());
    left->setObjectName(QStringLiteral("authKey_left"));
    if (biometrics) {
        left->setToolTip(S::of().auth_bio_retry());
        connect(left, &QAbstractButton::clicked, this, [this] {
            detach(AuthBioCheck::checkBioAuth(AuthBioCheck::Place::CodePanel, _callback),
                   QStringLiteral("lock biometric check"));
        });
    } else {
        auto* help = new IconView({.glyph = QStringLiteral("help_outline"), .size = metrics::size::iconLarge});
        help->setParent(left);
        help->setAttribute(Qt::WA_TransparentForMouseEvents);
        help->resize(metrics::size::iconLarge, metrics::size::iconLarge);
        help->move((auth_panel_code_impl::kKeySize - metrics::size::iconLarge) / 2,
                   (auth_panel_code_impl::kKeySize - metrics::size::iconLarge) / 2);
        left->setToolTip(S::of().auth_failed());
        connect(left, &QAbstractButton::clicked, this, [this] { openErrorSheet(); });
    }
    _grid->addWidget(left, 3, 0);
    auto* zero = new RoundKey(QStringLiteral("0"), {});
    zero->setObjectName(QStringLiteral("authKey_0"));
    connect(zero, &QAbstractButton::clicked, this, [this] { _logic->onTapNumber(0); });
    _grid->addWidget(zero, 3, 1);
    auto* del = new RoundKey({}, QStringLiteral("assets/icons/ic_calculator_delete.png"));
    del->setObjectName(QStringLiteral("authKey_delete"));
    connect(del, &QAbstractButton::clicked, this, [this] { _logic->onDelete(); });
    _grid->addWidget(del, 3, 2);
    col->addWidget(pad, 0, Qt::AlignHCenter);

    if (biometrics) {
        _failed = new QLabel(S::of().auth_failed());
        _failed->setObjectName(QStringLiteral("authFailedLink"));
        _failed->setAlignment(Qt::AlignCenter);
        _failed->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter() turns a mouse release on it into
        // opening the sheet.
        _failed->installEventFilter(this);
        col->addSpacing(metrics::space::s);
        col->addWidget(_failed);
    }
    AppTheme::watch(this, [this] {
        // The entry is drawn from the logic's current state, so marks already filled and an error
        // title are kept.
        _view->showEntry(_logic->filled(), _logic->error());
        if (_failed) {
            TextStyle s = AppTheme::current().bodyMedium.with(std::nullopt, metrics::font::body);
            applyTextStyle(_failed, s);
            // The underline goes onto the font that the style has just set, so it has to come
            // second.
            QFont f = _failed->font();
            f.setUnderline(true);
            _failed->setFont(f);
        }
        update();
    });
    relayoutGaps();
}

// Defined here because View and AuthPanelCodeLogic are only declared in the header, and unique_ptr
// needs the complete types to delete them.
AuthPanelCode::~AuthPanelCode() = default;

QAbstractButton* AuthPanelCode::key(const QString& name) const {
    // Relies on the object names given in the constructor: "5" finds "authKey_5". An unknown name
    // gives null.
    return findChild<QAbstractButton*>(QStringLiteral("authKey_") + name);
}

void AuthPanelCode::openErrorSheet() { LocalAuthErrorSheet::open(this); }

void AuthPanelCode::keyPressEvent(QKeyEvent* e) {
    // Escape leaves the lock as it is.
    if (e->key() == Qt::Key_Escape) {
        // Accepting the event keeps Escape from travelling on to a parent widget that might close
        // on it.
        e->accept();
        return;
    }
    if (_logic->onKeyPressed(e->key(), e->text())) {
        e->accept();
        return;
    }
    // Keys the logic does not take go the usual way, so a parent can still handle them.
    QWidget::keyPressEvent(e);
}

void AuthPanelCode::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayoutGaps();
}

void AuthPanelCode::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    relayoutGaps();
    QPointer<AuthPanelCode> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
    // The automatic check runs once in the panel's life, however often it is shown again. Later
    // checks come from the left key.
    if (_biometrics && !_bioStarted) {
        _bioStarted = true;
        QTimer::singleShot(AuthBioCheck::kAutoStartMs, this, [self] {
            if (!self || !self->isVisible()) return;
            detach(AuthBioCheck::checkBioAuth(AuthBioCheck::Place::CodePanel, self->_callback),
                   QStringLiteral("lock biometric check"));
        });
    }
}

bool AuthPanelCode::eventFilter(QObject* o, QEvent* e) {
    // Without biometrics there is no link and _failed stays null, so nothing matches here.
    if (o == _failed && e->type() == QEvent::MouseButtonRelease) {
        openErrorSheet();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void AuthPanelCode::relayoutGaps() {
    if (!_grid) return;
    const int gap = Responsive::isDesktop(this)  ? metrics::space::xxl
                    : Responsive::isTablet(this) ? metrics::space::xl
                                                 : metrics::space::l;
    // Setting a spacing makes the layout work again, so an unchanged gap returns early; this runs
    // on every resize.
    if (_grid->horizontalSpacing() == gap && _grid->verticalSpacing() == gap) return;
    _grid->setHorizontalSpacing(gap);
    _grid->setVerticalSpacing(gap);
}
