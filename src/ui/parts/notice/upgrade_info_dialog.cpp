#include "ui/parts/notice/upgrade_info_dialog.h"

#include "core/goto_handler.h"
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/notice/upgrade_info_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/changelog_service.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace upgrade_info_dialog_impl {

constexpr int kBulletSize = 6;

// A small filled circle in the row's colour.
class Bullet : public QWidget {
public:
    explicit Bullet(QColor color) : _color(color) { setFixedSize(kBulletSize + metrics::space::s, kBulletSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(0, 0, kBulletSize, kBulletSize));
    }

private:
    QColor _color;
};

// An article title: underlined, in the secondary colour; a click opens it.
class ArticleLabel : public QLabel {
public:
    ArticleLabel(const QString& title, QString url) : _url(std::move(url)) {
        setObjectName(QStringLiteral("changeLogArticle"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        GotoHandler::instance().open(Navigator::of(this), upgrade_info_logic::articleAddress(_url));
    }

private:
    QString _url;
};

QWidget* bulletRow(QWidget* text, const QColor& color) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::hair, 0, metrics::space::hair);
    h->setSpacing(0);
    auto* bullet = new Bullet(color);
    auto* bulletCol = new QVBoxLayout;
    bulletCol->setContentsMargins(0, metrics::space::s - metrics::space::hair, 0, 0);
    bulletCol->addWidget(bullet);
    bulletCol->addStretch(1);
    h->addLayout(bulletCol);
    h->addWidget(text, 1);
    return row;
}

} // namespace upgrade_info_dialog_impl

UpgradeInfoDialog::UpgradeInfoDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("upgradeInfoDialog"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    _spinner = new ActivityIndicator(metrics::size::spinner);
    _spinner->setFixedSize(metrics::size::spinnerBox, metrics::size::spinnerBox);
    _col->addStretch(1);
    _col->addWidget(_spinner, 0, Qt::AlignCenter);
    _col->addStretch(1);
    setMinimumHeight(metrics::size::minSheetHeight);
}

UpgradeInfoDialog::~UpgradeInfoDialog() = default;

void UpgradeInfoDialog::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (_started) return;
    _started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { load(); });
}

void UpgradeInfoDialog::load() {
    const l10n::AppLocale locale = languageProvider().appliedLocale().value_or(languageProvider().value());
    const QString name = upgrade_info_logic::localeName(locale.language, locale.country);
    QPointer<UpgradeInfoDialog> self(this);
    detach(
        [](QPointer<UpgradeInfoDialog> self, QString name) -> QCoro::Task<void> {
            std::optional<VersionLog> log = co_await ChangelogService::getVersionLog(name);
            if (!self) co_return;
            self->build(log);
        }(self, name),
        QStringLiteral("change log"));
}

void UpgradeInfoDialog::build(const std::optional<VersionLog>& log) {
    using namespace upgrade_info_dialog_impl;
    using Kind = ChangeLogRow::Kind;
    kit::clearLayout(_col);
    _spinner = nullptr;
    _col->addWidget(buildSimpleSheetHeaderWidget(S::of().change_log_title()));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("changeLogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("changeLogList"));
    auto* rows = new QVBoxLayout(_list);
    rows->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, 0);
    rows->setSpacing(metrics::space::xs);
    const ThemeData& t = AppTheme::current();
    for (const ChangeLogRow& r : upgrade_info_logic::rows(log)) {
        switch (r.kind) {
        case Kind::desc: {
            auto* l = new QLabel;
            l->setObjectName(QStringLiteral("changeLogDesc"));
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setText(r.text);
            applyTextStyle(l, t.bodyMedium);
            rows->addWidget(l);
            rows->addSpacing(metrics::space::s);
            break;
        }
        case Kind::group: {
            auto* l = new QLabel;
            l->setObjectName(QStringLiteral("changeLogGroup"));
            l->setTextFormat(Qt::PlainText);
            l->setText(r.text);
            applyTextStyle(l, t.bodyMedium.with(std::nullopt, metrics::font::titleLarge, 700));
            rows->addSpacing(metrics::space::s);
            rows->addWidget(l);
            break;
        }
        case Kind::article: {
            auto* l = new ArticleLabel(r.text, r.url);
            applyTextStyle(l, t.bodyMedium.with(t.scheme.secondary));
            QFont f = l->font();
            f.setUnderline(true);
            l->setFont(f);
            rows->addWidget(bulletRow(l, r.bullet));
            break;
        }
        case Kind::content: {
            auto* l = new QLabel;
            l->setObjectName(QStringLiteral("changeLogLine"));
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setText(r.text);
            applyTextStyle(l, t.bodyMedium);
            rows->addWidget(bulletRow(l, r.bullet));
            break;
        }
        case Kind::bottom: rows->addSpacing(metrics::space::xl); break;
        }
    }
    rows->addStretch(1);
    scroll->setWidget(_list);
    scroll->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _col->addWidget(scroll, 1);
    _loading = false;
    Q_EMIT loaded();
}

int openUpgradeInfoSheet(const QWidget* context) {
    return openSheet(context, [] { return new UpgradeInfoDialog; }, {.isFullHeight = true});
}
