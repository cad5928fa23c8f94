#include "utils/database/row_visit.h"

#include <sqlite3.h>

namespace row_visit_impl {

constexpr const char* kSinkType = "zdb::RowVisitor";

void stepFunction(sqlite3_context* ctx, int argc, sqlite3_value** values) {
    if (argc < 1) return;
    // The sink is looked up once per run and kept in the aggregate's own memory.
    auto** slot = static_cast<zdb::RowVisitor**>(sqlite3_aggregate_context(ctx, sizeof(zdb::RowVisitor*)));
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*slot) *slot = static_cast<zdb::RowVisitor*>(sqlite3_value_pointer(values[0], kSinkType));
    zdb::RowVisitor* v = *slot;
    if (!v || v->error) return;
    try {
        v->fn(v->context, values + 1);
    } catch (...) {
        v->error = std::current_exception();
        sqlite3_result_error(ctx, "zv_visit: the row visitor failed", -1);
    }
}

void finalFunction(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

} // namespace row_visit_impl

namespace zdb {

void registerRowVisit(sqlite3* db) {
    // Any number of values after the sink; not for triggers or views.
    sqlite3_create_function_v2(db, "zv_visit", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                               row_visit_impl::stepFunction, row_visit_impl::finalFunction, nullptr);
}

void bindRowVisitor(Statement& st, int sinkIndex, RowVisitor* visitor) {
    sqlite3_bind_pointer(st.handle(), sinkIndex, visitor, row_visit_impl::kSinkType, nullptr);
}

} // namespace zdb
