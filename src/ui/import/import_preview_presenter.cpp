/*
 * Turns a parsed import pack into summary rows and sends the confirm or cancel answer to the
 * server. Confirming starts in _beforeConfirm, which may stop once for a size warning and
 * otherwise goes on to confirmResult; cancelling is confirmResult(false). Both share _action: -1
 * while no answer is under way, 1 for a confirm and 0 for a cancel. What happens outside the
 * presenter goes through Steps, so those calls can be replaced without changing the flow.
 */
#include "ui/import/import_preview_presenter.h"

#include "core/account_manager.h"
#include "core/network/api/import_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/category_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <exception>

ImportPreviewPresenter::Steps ImportPreviewPresenter::Steps::real() {
    Steps s;
    s.confirm = [](const QString& uid, qint64 packId, bool confirm) {
        // One pack is confirmed or dropped once: its id names the action, the same on every try.
        const QString operationId = QStringLiteral("import-%1-%2").arg(packId).arg(confirm ? 1 : 0);
        // For pack 42 the id is "import-42-1" on confirm and "import-42-0" on cancel, so a retry
        // repeats its id while the opposite answer gets another.
        return ImportAPI().confirmResult(uid, packId, confirm, operationId);
    };
    s.saveCategories = [](const QList<Category>& cates) { CategoryDao().saveAll(cates); };
    s.afterConfirm = [] {
        send(events::assetRefreshForce);
        // Nothing waits for the synchronisation: afterConfirm returns and the success view can
        // show while it still runs.
        detach(dataSyncerV2().startSync(), QStringLiteral("import sync"));
    };
    return s;
}

ImportPreviewPresenter::ImportPreviewPresenter(IImportPreviewView* view, std::optional<ImportPack> pack, Steps steps)
    : _view(view), _pack(std::move(pack)), _steps(std::move(steps)) {}

QString ImportPreviewPresenter::countValue(int n) { return ComposedTexts::importCountValue(n); }

QString ImportPreviewPresenter::billCountHint(int count, int shown) {
    return ComposedTexts::importBillCountHint(count, shown);
}

// Rows come out in display order, and group marks the headings. Without a pack the list is empty;
// with one it holds at least the summary heading.
QList<ImportHeaderItem> ImportPreviewPresenter::headerItems() const {
    QList<ImportHeaderItem> out;
    if (!_pack) return out;
    const S& s = S::of();
    const ImportPack& p = *_pack;
    out << ImportHeaderItem{.title = s.import_preview_summary(), .group = true};
    auto names = [&](const QString& title, const QStringList& list) {
        if (!list.isEmpty())
            out << ImportHeaderItem{.title = title, .value = countValue(int(list.size())), .names = list};
    };
    names(s.import_preview_new_asset(), p.new_accounts);
    names(s.import_preview_new_spend_cate(), p.new_spend_cates);
    names(s.import_preview_new_income_cate(), p.new_income_cates);
    auto add = [&](const QString& title, std::optional<int> value) {
        // A count that is absent and a count of zero are treated alike: neither gets a row.
        if (value && *value > 0) out << ImportHeaderItem{.title = title, .value = countValue(*value)};
    };
    add(s.import_preview_bill_count(), p.count);
    add(s.import_preview_bill_spend(), p.spend_count);
    add(s.import_preview_bill_baoxiao(), p.baoxiao_count);
    add(s.import_preview_bill_income(), p.income_count);
    add(s.import_preview_bill_transfer(), p.transfer_count);
    if (p.rejected_count > 0) {
        out << ImportHeaderItem{.title = s.import_preview_rejected(),
                                .value = s.import_preview_rejected_hint(QString::number(p.rejected_count)),
                                .group = true};
        // The heading carries the full rejected_count while the rows stop at kRejectedShown: with
        // 120 rejected rows listed, it says 120 and 50 rows follow.
        for (const ImportRejectedRow& row : p.rejected.mid(0, kRejectedShown))
            out << ImportHeaderItem{.title = s.import_preview_rejected_row(QString::number(row.row)),
                                    .note = row.reason};
    }
    if (!p.billlist.isEmpty())
        out << ImportHeaderItem{
            .title = s.bill_list_title(), .value = billCountHint(p.count, int(p.billlist.size())), .group = true};
    return out;
}

// The limits themselves still pass: 30 new accounts raise nothing, 31 do. Spending and income
// categories are counted apart, so 100 of each is accepted. Accounts are tested first, so a pack
// over both limits gives only the account message.
std::optional<QString> ImportPreviewPresenter::_checkImportPack() const {
    if (!_pack) return std::nullopt;
    if (_pack->new_accounts.size() > 30) return S::of().import_alert_too_many_assets();
    if (_pack->new_spend_cates.size() > 100 || _pack->new_income_cates.size() > 100)
        return S::of().import_alert_too_many_categories();
    return std::nullopt;
}

std::optional<QString> ImportPreviewPresenter::confirmBlocked() const {
    // Either sign of bills is enough: a count of 5 with an empty billlist can still be confirmed.
    if (!_pack || (_pack->count <= 0 && _pack->billlist.isEmpty())) return S::of().import_preview_no_bills();
    return std::nullopt;
}

QCoro::Task<void> ImportPreviewPresenter::_beforeConfirm() {
    if (_action != -1 || confirmBlocked()) co_return;
    if (!_warned) {
        // Set before the check, so the warning stops only the first attempt. With 31 new accounts
        // the first call shows the message and returns, and the second one sends the answer.
        _warned = true;
        if (const std::optional<QString> message = _checkImportPack()) {
            _view->showWarning(*message);
            co_return;
        }
    }
    co_await confirmResult(true);
}

QCoro::Task<void> ImportPreviewPresenter::confirmResult(bool confirm) {
    // Only a confirm needs bills; a pack without any can still be cancelled.
    if (_action != -1 || !_pack || (confirm && confirmBlocked())) co_return;
    // Set before the rebuild and before the first suspension, so a second press during the request
    // ends at the guard above and the view can read the running action.
    _action = confirm ? 1 : 0;
    _view->rebuild();
    // The presenter may be destroyed while the request runs. What is needed afterwards is copied
    // into locals here, and no member may be touched after the co_await until alive has been
    // checked.
    const std::weak_ptr<int> alive = _alive;
    const Steps steps = _steps;
    IImportPreviewView* view = _view;
    APIResult r;
    try {
        r = co_await steps.confirm(AccountManager::instance().getLoginUserId(), _pack->id, confirm);
    } catch (const std::exception&) {
        r = APIResult();
    }
    if (!r.isSuccess()) {
        if (alive.expired()) co_return;
        // Back to -1 so that the user can try again. After a success it keeps its value, which
        // stops a second answer for the same pack.
        _action = -1;
        view->rebuild();
        co_return;
    }
    // The server has done it: its categories and the refresh follow even when the page is gone.
    if (const std::optional<ImportResult> result = r.dataAs<ImportResult>(); result && !result->cates.isEmpty())
        steps.saveCategories(result->cates);
    if (confirm) steps.afterConfirm();
    if (alive.expired()) co_return;
    if (confirm)
        view->showSuccess();
    else
        view->closePage();
}
