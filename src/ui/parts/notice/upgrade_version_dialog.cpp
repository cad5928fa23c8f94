/*
 * Builds the new-version prompt from one upgrade record and shows it in the shared dialog frame.
 * The constructor asks config_kit_dialog_logic for the texts, stacks them as labels and puts the
 * two buttons below. Declining passes the version code to the logic; updating closes the dialog's
 * route and then opens the download address. The record is copied into the widget, so the caller's
 * object need not outlive the call.
 */
#include "ui/parts/notice/upgrade_version_dialog.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/parts/notice/config_kit_dialog_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace upgrade_version_dialog_impl {

// The format is set before the text, so markup in a record is shown literally and not parsed as
// rich text. The label has no parent until a layout takes it.
QLabel* plainLabel(const QString& text, const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setText(text);
    return l;
}

} // namespace upgrade_version_dialog_impl

UpgradeVersionDialog::UpgradeVersionDialog(UpgradeVersionInfo version, QWidget* parent)
    : QWidget(parent), _version(std::move(version)) {
    using namespace upgrade_version_dialog_impl;
    namespace logic = config_kit_dialog_logic;
    setObjectName(QStringLiteral("upgradeVersionDialog"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);

    _title = plainLabel(logic::versionTitle(_version), "upgradeTitle");
    col->addWidget(_title);
    _versionLine = plainLabel(logic::versionLine(_version), "upgradeVersion");
    col->addWidget(_versionLine);
    const QStringList lines = logic::changeLines(_version);
    // The extra gap belongs to the change lines, so a record without any does not get it.
    if (!lines.isEmpty()) col->addSpacing(metrics::space::s);
    for (const QString& line : lines) {
        QLabel* l = plainLabel(line, "upgradeLine");
        _lines << l;
        col->addWidget(l);
    }
    col->addSpacing(metrics::space::m);

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    QPointer<UpgradeVersionDialog> self(this);
    // The code is copied for the button's callback, which therefore needs nothing from this
    // widget.
    const int code = _version.versionCode;
    _ignore = ZVDialogReact::buildCancelButton(this, S::of().upgrade_ignore(), [code] { logic::declineVersion(code); });
    _ignore->setObjectName(QStringLiteral("upgradeIgnore"));
    _ignore->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(_ignore);
    row->addStretch(1);
    const ThemeData& t = AppTheme::current();
    _download = ZVDialogReact::buildActionButton(S::of().upgrade_download(), t.scheme.secondary,
                                                 AppTheme::color(ColorRole::OnAccent), [self] {
                                                     // Closing the route can destroy this widget, so the
                                                     // navigator and the record are copied out first and
                                                     // self is not used after the close. The navigator is
                                                     // held weakly because it too may go away.
                                                     if (!self) return;
                                                     Navigator* nav = Navigator::of(self);
                                                     const QPointer<Navigator> navPtr(nav);
                                                     const UpgradeVersionInfo v = self->_version;
                                                     if (nav) nav->closeRouteOf(self);
                                                     GotoHandler::instance().open(navPtr, v.getDownloadUrl());
                                                 });
    _download->setObjectName(QStringLiteral("upgradeDownload"));
    _download->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont f = _download->font();
    f.setBold(true);
    _download->setFont(f);
    row->addWidget(_download);
    col->addLayout(row);

    // The labels get their theme styles here and not in plainLabel, so a new label needs a line in
    // this callback as well.
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        applyTextStyle(_title, t.appBarTitle);
        applyTextStyle(_versionLine, t.bodySmall);
        for (QLabel* l : _lines)
            applyTextStyle(l, t.bodyMedium);
    });
}

// The shared dialog width less the xl space on both sides is a lower bound; a wider layout keeps
// its own width.
QSize UpgradeVersionDialog::sizeHint() const {
    QSize s = QWidget::sizeHint();
    s.setWidth(std::max(s.width(), metrics::size::dialogWidth - 2 * metrics::space::xl));
    return s;
}

// Opens the address without closing the dialog, unlike the button's own handler.
bool UpgradeVersionDialog::startDownload(const QWidget* context) {
    return GotoHandler::instance().open(Navigator::of(context), _version.getDownloadUrl());
}

int showUpgradeVersionDialog(const QWidget* context, const UpgradeVersionInfo& version) {
    ZVDialogReact::Options o;
    // The content is made without a parent and handed to the frame through its options.
    o.content = new UpgradeVersionDialog(version);
    return showZVDialog(context, new ZVDialogReact(o),
                        {.barrierDismissible = false, .name = QStringLiteral("upgrade_version")});
}
