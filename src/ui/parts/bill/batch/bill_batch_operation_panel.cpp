/*
 * Draws the bar that offers delete, picture download and modify for the selected bills. The
 * selection lives in the shared billBatchProvider state: each change runs apply, which updates the
 * count and shows or hides the bar. A button passes the selected bills to the presenter, which
 * comes back through the view methods here for confirmations, the code dialog, loading, the folder
 * choice and opening the modify page. Two replaceable functions let tests stand in for the folder
 * dialog and that page.
 */
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/parts/bill/batch/bill_batch_modify_page.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>
#include <utility>

namespace bill_batch_operation_panel_impl {

// A static inside the function is created on first use and shared by every panel. While it is
// empty, pickFolder shows the real dialog.
std::function<std::optional<QString>()>& folderPicker() {
    static std::function<std::optional<QString>()> f;
    return f;
}

std::function<void(int, const QList<Bill>&)>& modifyOpener() {
    static std::function<void(int, const QList<Bill>&)> f;
    return f;
}

} // namespace bill_batch_operation_panel_impl

BillBatchOperationPanel::BillBatchOperationPanel(bool roundBottom, QWidget* parent)
    : QWidget(parent), _roundBottom(roundBottom) {
    setObjectName(QStringLiteral("billBatchOperationPanel"));
    _presenter = std::make_unique<BillBatchOperationPresenter>(this);
    const S& s = S::of();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::l, metrics::space::xs);
    row->setSpacing(metrics::space::xs);

    auto* close = new ZVBarIconButton({.glyph = QStringLiteral("close"),
                                       .color = [](const ThemeData& t) { return t.bodyLarge.color; },
                                       .tooltip = s.common_close(),
                                       .onTap = [this] { _selection->exitSelectionMode(); }});
    close->setObjectName(QStringLiteral("batchClose"));
    row->addWidget(close);

    _count = themedLabel(QString(), textformat::body, false);
    _count->setObjectName(QStringLiteral("batchCount"));
    row->addWidget(_count);
    row->addStretch(1);

    auto* remove = new ZVBarTextButton(
        s.batch_delete_button(), [](const ThemeData& t) { return t.bodyLarge.with(t.scheme.error); },
        [this] { detach(_presenter->onDelete(_selection->state().bills()), QStringLiteral("batch delete")); });
    remove->setObjectName(QStringLiteral("batchDelete"));
    row->addWidget(remove);

    auto* pictures = new ZVBarTextButton(
        s.batch_download_pic(), [](const ThemeData& t) { return t.bodyLarge; },
        [this] { _presenter->onDownloadAllImages(_selection->state().bills()); });
    pictures->setObjectName(QStringLiteral("batchPictures"));
    row->addWidget(pictures);

    auto* modify = new ZVButtonCommon({.text = s.batch_modify_button(), .onPressed = [this] {
                                           const BillBatchState& st = _selection->state();
                                           detach(_presenter->onModify(st.selectedCount(), st.bills()),
                                                  QStringLiteral("batch modify"));
                                       }});
    modify->setObjectName(QStringLiteral("batchModify"));
    row->addWidget(modify);

    // The button actions above read _selection only when tapped, so setting it this late is fine
    // for them. apply reads it at once and must come after this line.
    _selection = watchState(this, billBatchProvider(), [this] { apply(); });
    apply();
}

BillBatchOperationPanel::~BillBatchOperationPanel() = default;

void BillBatchOperationPanel::setFolderPickerForTest(std::function<std::optional<QString>()> picker) {
    bill_batch_operation_panel_impl::folderPicker() = std::move(picker);
}

void BillBatchOperationPanel::setModifyOpenerForTest(std::function<void(int, const QList<Bill>&)> opener) {
    bill_batch_operation_panel_impl::modifyOpener() = std::move(opener);
}

// Outside selection mode the bar is hidden, yet its count is still kept current.
void BillBatchOperationPanel::apply() {
    const BillBatchState& st = _selection->state();
    _count->setText(ComposedTexts::batchSelectionCount(QString::number(st.selectedCount())));
    setVisible(st.isSelectionMode());
}

// The height is fixed to a two-line row whatever the buttons ask for; only the width comes from
// the layout.
QSize BillBatchOperationPanel::sizeHint() const { return {QWidget::sizeHint().width(), metrics::size::rowTwoLine}; }

void BillBatchOperationPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the bottom corners can be round; the top stays square under the divider line.
    const double r = _roundBottom ? metrics::radius::l : 0;
    rowpaint::card(p, rect(), RoundCorners{.bottomLeft = r, .bottomRight = r});
    p.setPen(QPen(AppTheme::current().dividerColor, 1));
    // A pen 1 wide centred on y = 0.5 covers exactly 0 to 1, so the line fills the top pixel row
    // instead of blurring over two.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

// Gives true only if the confirm callback ran; a cancelled or dismissed dialog leaves the flag
// false. The flag is shared because both the callback and this coroutine hold it, and after the
// wait only the flag is read, not the panel.
QCoro::Task<bool> BillBatchOperationPanel::confirm(QString title, QString message, QString confirmText) {
    auto confirmed = std::make_shared<bool>(false);
    platform_utils::DialogReactOptions options;
    options.confirmCallback = [confirmed] { *confirmed = true; };
    options.confirmText = std::move(confirmText);
    options.themeColor = AppTheme::current().scheme.error;
    // Resumes once the dialog's callback has run.
    co_await platform_utils::showDialogReact(this, std::move(title), std::move(message), std::move(options));
    co_return *confirmed;
}

void BillBatchOperationPanel::askCode(QString title, QString msgPrefix, std::function<void()> onConfirmed) {
    showConfirmCodeDialog(this, std::move(onConfirmed), {.msgPrefix = std::move(msgPrefix), .title = std::move(title)});
}

// Also used by the modify page. A click outside does not close the dialog, so the caller must keep
// the returned function and run it, or the dialog stays open.
std::function<void()> bill_batch_ui::openLoading(const QWidget* context) {
    const RouteHandle handle = showLoadingDialog(context, {}, {.cancelOnTouchOutSide = false});
    return [handle] { handle.close(); };
}

void BillBatchOperationPanel::showLoading() {
    // Any dialog still open is closed first, since only one close function can be held.
    closeLoading();
    _closeLoading = bill_batch_ui::openLoading(this);
}

void BillBatchOperationPanel::closeLoading() {
    // Taking the function out before running it makes a second call do nothing.
    if (auto f = std::exchange(_closeLoading, {})) f();
}

QCoro::Task<std::optional<QString>> BillBatchOperationPanel::pickFolder() {
    if (const auto& f = bill_batch_operation_panel_impl::folderPicker()) co_return f();
    const QString dir = QFileDialog::getExistingDirectory(window(), S::of().batch_download_pic());
    // The dialog returns an empty path when cancelled, which becomes nullopt so that callers can
    // tell it from a real folder. A test picker's answer is passed on unchanged.
    if (dir.isEmpty()) co_return std::nullopt;
    co_return dir;
}

// Offers two ways to save the pictures. The dialog's own buttons are switched off below, so the
// content brings its two actions and a cancel button.
void BillBatchOperationPanel::showImageChoice(QStringList keys) {
    const S& s = S::of();
    const ThemeData& t = AppTheme::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("batchImageChoice"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::m);
    QLabel* count = themedLabel(s.batch_image_count(QString::number(keys.size())), textformat::body);
    count->setObjectName(QStringLiteral("batchImageCount"));
    col->addWidget(count);
    // The dialog may still be open when the panel is gone, and the presenter goes with the panel,
    // so each action checks this pointer first. Each also holds its own copy of the keys.
    QPointer<BillBatchOperationPanel> self(this);
    QPushButton* folder =
        ZVDialogReact::buildActionButton(s.batch_save_to_computer(), t.scheme.secondary, Qt::white, [self, keys] {
            if (self) detach(self->_presenter->goSaveAllImages(keys), QStringLiteral("batch images"));
        });
    folder->setObjectName(QStringLiteral("batchSaveFolder"));
    col->addWidget(folder);
    QPushButton* zip =
        ZVDialogReact::buildActionButton(s.batch_save_as_zip(), t.scheme.secondary, Qt::white, [self, keys] {
            if (self) detach(self->_presenter->goSaveAsZip(keys), QStringLiteral("batch images zip"));
        });
    zip->setObjectName(QStringLiteral("batchSaveZip"));
    col->addWidget(zip);
    col->addWidget(ZVDialogReact::buildCancelButton(this));
    platform_utils::DialogReactOptions options;
    options.messageWidget = content;
    options.withCancel = false;
    options.withConfirm = false;
    detach(platform_utils::showDialogReact(this, s.common_tips(), QString(), std::move(options)),
           QStringLiteral("batch image choice"));
}

QCoro::Task<QString> BillBatchOperationPanel::imageFile(QString url) {
    co_return co_await NetworkImageCache::instance().cachedFile(std::move(url));
}

// A set test opener replaces the page entirely. Otherwise the bills are moved into a new page,
// which works on that list and not on the live selection.
void BillBatchOperationPanel::openModifyPage(int count, QList<Bill> bills) {
    if (const auto& f = bill_batch_operation_panel_impl::modifyOpener()) {
        f(count, bills);
        return;
    }
    gotoPageWithRouteName(this, new BillBatchModifyPage(count, std::move(bills)));
}
