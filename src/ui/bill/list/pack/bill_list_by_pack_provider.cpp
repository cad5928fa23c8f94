/*
 * Reads an import pack's bills from the local database and groups them by day, behind one provider
 * per pack and sort direction. First use and refresh() both go through startLoad(), which marks
 * the provider as loading and later stores either the list or an error text. titleOf() makes the
 * page title from whatever state the provider is in.
 */
#include "ui/bill/list/pack/bill_list_by_pack_provider.h"

#include "bean/bean_env.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/log_categories.h"

#include <QtCore/QTimer>
#include <exception>

namespace bill_list_by_pack_provider_impl {
using namespace bill_list_by_pack;

// Runs the read on the next turn of the event loop, so that the loading face shows first; a
// provider dropped meanwhile is not read for.
void startLoad(const std::shared_ptr<Provider>& p, const LoadKey& key) {
    // Called before the timer is set, so that watchers see the loading state first; the run number
    // goes back with the result to tell which load it belongs to.
    const int run = p->begin();
    std::weak_ptr<Provider> weak = p;
    QTimer::singleShot(0, p.get(), [weak, key, run] {
        std::shared_ptr<Provider> live = weak.lock();
        if (!live) return;
        try {
            live->setData(run, loadPack(key));
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "import pack list:" << e.what();
            live->setError(run, S::of().common_load_error());
        }
    });
}
} // namespace bill_list_by_pack_provider_impl

namespace bill_list_by_pack {

using bill_list_by_pack_provider_impl::startLoad;

std::shared_ptr<RangeBillListDay> loadPack(const LoadKey& key) {
    QList<Bill> bills = BillDao().listByPackId(BeanEnv::loginUserId(), key.packId,
                                               {.sortByTimeDesc = key.sortByTimeDesc, .kind = BillPackKind::Import});
    auto list = std::make_shared<RangeBillListDay>(false, true);
    // The direction is given to the query and again to the grouping, so that days and bills run
    // the same way.
    list->refresh(std::move(bills), {.sortByTimeDesc = key.sortByTimeDesc});
    return list;
}

StateFamily<LoadKey, Provider>& loadProvider() {
    static StateFamily<LoadKey, Provider> family([](const LoadKey& key) {
        auto p = std::make_shared<Provider>();
        startLoad(p, key);
        return p;
    });
    return family;
}

void refresh(const LoadKey& key) {
    // For a key nobody holds, get() would make a provider that loads by itself, and startLoad()
    // would then begin a second read.
    if (!loadProvider().isAlive(key)) return;
    startLoad(loadProvider().get(key), key);
}

QString titleOf(const AsyncValue<PackList>& v) {
    const QString title = S::of().import_pack_detail();
    if (!v.hasData() || !*v.data) return title;
    const int n = int((*v.data)->bills().size());
    // 5 bills leave the plain title; 6 add "(6)" to it.
    if (n < kCountFrom) return title;
    return title + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

} // namespace bill_list_by_pack
