// Every record reader on the same JSON text: the first byte picks the reader.
#include "bean/asset.h"
#include "bean/asset_type.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"
#include "bean/tag.h"
#include "bean/user.h"
#include "bean/user_budget.h"
#include "utils/json_input.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Uses the first byte to choose a record type, parses the rest as JSON and hands the result to
// that type's fromJson. Text that does not parse ends the run, but nothing here demands an object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    // Without a first byte there is no choice, and size - 1 would wrap around.
    if (size < 1) return 0;
    const auto j = json_input::parse(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz");
    if (j.is_discarded()) return 0;
    // A first byte of 66 leaves 6 and picks RepeatTask; a remainder of 9 falls to the default.
    switch (data[0] % 10) {
    case 0: Bill::fromJson(j); break;
    case 1: Asset::fromJson(j); break;
    case 2: Card::fromJson(j); break;
    case 3: Book::fromJson(j); break;
    case 4: Category::fromJson(j); break;
    case 5: Installment::fromJson(j); break;
    case 6: RepeatTask::fromJson(j); break;
    case 7: Tag::fromJson(j); break;
    case 8: User::fromJson(j); break;
    default: UserBudget::fromJson(j); break;
    }
    return 0;
}
