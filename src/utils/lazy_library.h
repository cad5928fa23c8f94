#pragma once

#include "utils/log_categories.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <dlfcn.h>

// Shared libraries opened at their first use rather than with the program, so a start that never
// needs one neither loads nor relocates it. The program names their functions only through
// decltype, which leaves no reference for the linker to record.
namespace lazy_library {

// The library `soname`, opened once and kept open; null when it cannot be opened, which is logged
// once with `what` (what the library is needed for).
inline void* open(const char* soname, const char* what) {
    static QMutex mutex;
    static QHash<QByteArray, void*> opened;
    const QMutexLocker lock(&mutex);
    const QByteArray key(soname);
    if (const auto it = opened.constFind(key); it != opened.constEnd()) return it.value();
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) qCWarning(lcCore) << what << "unavailable:" << dlerror();
    opened.insert(key, lib);
    return lib;
}

// The function `name` of `lib` into `out`; false when `lib` is null or lacks it (logged).
template <typename F>
bool bind(void* lib, const char* name, F& out) {
    out = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    if (lib && !out) qCWarning(lcCore) << "a library lacks" << name;
    return out != nullptr;
}

} // namespace lazy_library
