#pragma once

#include "utils/database/sqlite_db.h"

class Bill;

// Writes whole bill rows through prepared statements, each column bound straight from the bill.
// The rows are those of the record path (Bill::toDbJson through an INSERT OR REPLACE): the same
// columns with the same values and kinds, and the tags column back at its default. Runs inside
// the caller's transaction.
class BillRowWriter {
public:
    explicit BillRowWriter(zdb::Database& db);
    // Replaces any row of the bill's id.
    void write(const Bill& bill) { write(bill, true); }
    // For an id known to have no row: a plain INSERT, which needs no statement journal.
    void insertNew(const Bill& bill) { write(bill, false); }

private:
    void write(const Bill& bill, bool replace);

    zdb::Database& _db;
    zdb::Statement _replace;
    zdb::Statement _insert;
};
