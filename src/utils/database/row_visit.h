#pragma once

#include "utils/database/sqlite_db.h"

#include <exception>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_value;

namespace zdb {

// The aggregate zv_visit(sink, value...): hands each row's values to a C++ function while the
// statement runs, so a scan costs one step instead of one step and a column read per value per
// row. The sink is a parameter bound by visitRows; a row without a bound sink is skipped.
void registerRowVisit(sqlite3* db);

struct RowVisitor {
    void (*fn)(void* context, sqlite3_value** values) = nullptr;
    void* context = nullptr;
    std::exception_ptr error; // what fn threw; the statement stops with an error
};

// Binds the visitor to the parameter at sinkIndex, for one run of the statement.
void bindRowVisitor(Statement& st, int sinkIndex, RowVisitor* visitor);

// Runs st, whose zv_visit sink is the parameter at sinkIndex, to its end: f(values) for each row.
// What f throws comes out of visitRows.
template <class F>
void visitRows(Statement& st, int sinkIndex, F&& f) {
    RowVisitor v{[](void* c, sqlite3_value** values) { (*static_cast<std::remove_reference_t<F>*>(c))(values); }, &f};
    struct Unbind {
        Statement& st;
        int index;
        ~Unbind() { bindRowVisitor(st, index, nullptr); }
    } unbind{st, sinkIndex};
    bindRowVisitor(st, sinkIndex, &v);
    try {
        while (st.step()) {}
    } catch (...) {
        if (v.error) std::rethrow_exception(v.error);
        throw;
    }
}

} // namespace zdb
