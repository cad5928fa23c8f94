/*
 * Provides the one shared set of screen hooks, created on first use.
 */
#include "ui/bill/submit/bill_entry_parts.h"

BillEntryParts& BillEntryParts::instance() {
    static BillEntryParts parts;
    return parts;
}
