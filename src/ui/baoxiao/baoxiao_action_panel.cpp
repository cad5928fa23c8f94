/*
 * Switches a panel between nothing, an embedded finish form and two options, following the state
 * of a shared bill selection. A change of the selection leads to refreshMode(), which picks the
 * mode and has build() swap the content when the mode differs. Reimbursing again opens the form as
 * a sheet and keeps the panel empty until that sheet has closed. The embedded form and the sheet
 * work on the same selection and presenter, held through shared pointers.
 */
#include "ui/baoxiao/baoxiao_action_panel.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_finish_sheet.h"
#include "ui/baoxiao/baoxiao_manage_logic.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "ui/base/base.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_option_item.h"
#include "utils/crash/detach.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtWidgets/QVBoxLayout>

namespace baoxiao_action_panel_impl {
// Takes its arguments by value because a coroutine's reference parameters could dangle once it
// suspends. The panel may be destroyed while the sheet is open, so closed() runs only if the
// pointer still holds; the callback itself can then use the panel without a check.
QCoro::Task<void> showAgain(QPointer<BaoxiaoActionPanel> panel, std::function<QWidget*()> builder,
                            std::function<void()> closed) {
    const SheetOptions options{.isFullHeight = true};
    co_await showSheet(panel, builder, options);
    if (panel) closed();
}
} // namespace baoxiao_action_panel_impl

using namespace baoxiao_action_panel_impl;

BaoxiaoActionPanel::BaoxiaoActionPanel(BaoxiaoManageLogic* logic, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), _logic(logic), _onCancel(std::move(onCancel)) {
    setObjectName(QStringLiteral("baoxiaoActionPanel"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    // The panel keeps a plain pointer to the logic and reads it on each refresh and tap, so the
    // logic must outlive that use.
    connect(&_logic->selection(), &StateNode::changed, this, [this] { refreshMode(); });
    refreshMode();
}

BoxiaoFinishSheet* BaoxiaoActionPanel::form() const { return _form; }

// Rebuilds only when the mode differs, so selecting a further bill keeps the embedded form and
// what was entered in it. The amount in the cancel option is renewed on each call, since the total
// can change while the mode stays Options.
void BaoxiaoActionPanel::refreshMode() {
    const SelectBillNotifier& sel = _logic->selection();
    Mode want = Mode::Empty;
    // An open sheet counts as Empty whatever is selected, so the embedded form and the sheet form
    // are not offered side by side.
    if (!_sheetShowing && !sel.isEmpty()) want = sel.hasReimbursed() ? Mode::Options : Mode::Form;
    if (want != _mode) build(want);
    if (_mode == Mode::Options && _cancel)
        _cancel->titleLabel()->setFullText(
            ComposedTexts::reimbCancelOption(date_utils::formatMoney(sel.totalEDMoney(), {})));
}

void BaoxiaoActionPanel::build(Mode mode) {
    // Deletion is deferred because this can run inside a tap on the old content: onNext() is
    // called by the "again" item and removes that very item.
    if (_content) _content->deleteLater();
    _content = nullptr;
    _mode = mode;
    if (mode == Mode::Empty) return;
    if (mode == Mode::Form) {
        _form = new BoxiaoFinishSheet(false, _logic->selectionPtr(), _logic->presenterPtr());
        _content = _form;
    } else {
        const S& s = S::of();
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::m);
        v->setSpacing(0);
        _again = new OptionItem(
            s.baoxiao_again(), new IconView({.glyph = QStringLiteral("done_all"), .role = QStringLiteral("secondary")}),
            {.onTap = [this] { onNext(); }, .subTitle = s.baoxiao_again_hint()});
        _again->setObjectName(QStringLiteral("baoxiaoAgain"));
        bindText(_again->titleLabel(), textformat::body.in(TextColor::Accent));
        _cancel = new OptionItem(s.baoxiao_cancel(),
                                 new IconView({.glyph = QStringLiteral("cancel"), .role = QStringLiteral("error")}),
                                 {.onTap = [this] { onUnDo(); }, .subTitle = s.baoxiao_cancel_hint()});
        _cancel->setObjectName(QStringLiteral("baoxiaoCancel"));
        bindText(_cancel->titleLabel(), textformat::body.in(TextColor::Error));
        v->addWidget(_again);
        v->addWidget(_cancel);
        _content = box;
    }
    _col->addWidget(_content);
}

// The flag has to be set before refreshMode(), which otherwise would keep the options. The builder
// captures the shared selection and presenter instead of the panel, so creating the form does not
// depend on the panel.
void BaoxiaoActionPanel::onNext() {
    _sheetShowing = true;
    refreshMode();
    QPointer<BaoxiaoActionPanel> self(this);
    auto selection = _logic->selectionPtr();
    auto presenter = _logic->presenterPtr();
    detach(showAgain(
               self, [selection, presenter]() -> QWidget* { return new BoxiaoFinishSheet(true, selection, presenter); },
               [self] {
                   self->_sheetShowing = false;
                   self->refreshMode();
               }),
           "reimburse again");
}

// Changes nothing by itself: the cancelling is left to _onCancel, which is handed to the dialog as
// its confirm action.
void BaoxiaoActionPanel::onUnDo() {
    const S& s = S::of();
    auto* dialog = new ZVDialogReact({.title = s.common_cancel(),
                                      .message = s.baoxiao_undo_confirm_msg(),
                                      .confirmColor = AppTheme::current().scheme.error,
                                      .onConfirm = _onCancel,
                                      .withCancel = true,
                                      .withConfirm = true});
    showZVDialog(this, dialog);
}
