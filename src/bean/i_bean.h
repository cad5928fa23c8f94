#pragma once

#include "bean/json_utils.h"

// The common base of stored records: the server form and the database row. The row defaults to
// the server form; records with nested parts stored as JSON text override it.
class IBean {
public:
    virtual ~IBean() = default;
    virtual Json toJson() const = 0;
    virtual Json toDbJson() const { return toJson(); }

protected:
    IBean() = default;
    IBean(const IBean&) = default;
    IBean(IBean&&) noexcept = default;
    IBean& operator=(const IBean&) = default;
    IBean& operator=(IBean&&) noexcept = default;
};
