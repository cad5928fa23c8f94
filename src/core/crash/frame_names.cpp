/*
 * Puts function names into backtrace lines that carry only an offset into the program. nameFrames
 * picks out the program's own lines, gets the function list from functionsOf, which reads each
 * file once and caches it, and lets functionAt find the function around the offset. readFunctions
 * has to deliver the list sorted by start address, since functionAt searches it by halving. A line
 * that cannot be resolved stays as it was.
 */
#include "core/crash/frame_names.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace frame_names {

namespace frame_names_impl {

// start is the symbol's value, the same scale as the offsets in the trace. name is a copy, because
// the mapped file is gone once readFunctions returns.
struct Function {
    quint64 start;
    quint64 size;
    QByteArray name;
};

// The function symbols of an ELF file's symbol table, by address; empty for a stripped file.
std::vector<Function> readFunctions(const QString& path) {
    std::vector<Function> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    if (!data || size < qint64(sizeof(Elf64_Ehdr))) return out;
    Elf64_Ehdr eh;
    // Headers and symbols are copied out with memcpy because the file's offsets need not suit the
    // alignment of the ELF structures.
    std::memcpy(&eh, data, sizeof eh);
    // Accepts only 64-bit ELF files whose section table exists and ends within the file, as the
    // table is copied whole below.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff == 0 ||
        quint64(eh.e_shoff) + quint64(eh.e_shnum) * sizeof(Elf64_Shdr) > quint64(size))
        return out;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), data + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& s : sections) {
        // A symbol table's sh_link is the index of the section that holds its names.
        if (s.sh_type != SHT_SYMTAB || s.sh_entsize != sizeof(Elf64_Sym) || s.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (s.sh_offset + s.sh_size > quint64(size) || strings.sh_offset + strings.sh_size > quint64(size)) continue;
        const char* names = reinterpret_cast<const char*>(data + strings.sh_offset);
        const quint64 count = s.sh_size / sizeof(Elf64_Sym);
        for (quint64 i = 0; i < count; ++i) {
            Elf64_Sym sym;
            std::memcpy(&sym, data + s.sh_offset + i * sizeof(Elf64_Sym), sizeof sym);
            // A value of zero marks functions that are imported and not defined in this file.
            if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 || sym.st_name >= strings.sh_size) continue;
            const char* name = names + sym.st_name;
            // strnlen stops at the end of the string table even if the last name has no closing
            // zero.
            out.push_back(
                {sym.st_value, sym.st_size, QByteArray(name, qsizetype(strnlen(name, strings.sh_size - sym.st_name)))});
        }
    }
    std::sort(out.begin(), out.end(), [](const Function& a, const Function& b) { return a.start < b.start; });
    return out;
}

// The demangler allocates with malloc, hence std::free. Names it does not accept, such as "main",
// are returned unchanged.
QByteArray demangled(const QByteArray& name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name.constData(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? QByteArray(text.get()) : name;
}

// Takes the last function starting at or before the offset and checks that it reaches that far.
// With functions at 0x100 (size 0x20) and 0x200, offset 0x110 gives the first, while 0x130 lies in
// the gap and gives null. A size of 0 counts as 1, so the start address itself still matches.
const Function* functionAt(const std::vector<Function>& functions, quint64 offset) {
    auto it = std::upper_bound(functions.begin(), functions.end(), offset,
                               [](quint64 o, const Function& f) { return o < f.start; });
    if (it == functions.begin()) return nullptr;
    --it;
    return offset < it->start + std::max<quint64>(it->size, 1) ? &*it : nullptr;
}

// The returned reference stays valid after the lock is released: map entries do not move and none
// is erased. A file that could not be read is cached as an empty list and not tried again.
const std::vector<Function>& functionsOf(const QString& path) {
    static QMutex mutex;
    static std::map<QString, std::vector<Function>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, readFunctions(path)).first;
    return it->second;
}

const QString& runningProgram() {
    static const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path;
}

} // namespace frame_names_impl

QString nameFrames(const QString& trace, const QString& programPath) {
    using namespace frame_names_impl;
    // Matches only frames without a function name, as the plus sign must follow the bracket
    // directly. The groups are path, hex offset and the address with its leading space.
    static const QRegularExpression frame(QStringLiteral(R"(^(.*)\(\+0x([0-9a-fA-F]+)\)(\s*\[0x[0-9a-fA-F]+\])\s*$)"));
    const QString programName = QFileInfo(programPath).fileName();
    const std::vector<Function>* functions = nullptr;
    QStringList lines = trace.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const QRegularExpressionMatch m = frame.match(line);
        // Only file names are compared, since the trace may hold a relative path where programPath
        // is canonical.
        if (!m.hasMatch() || QFileInfo(m.captured(1)).fileName() != programName) continue;
        if (!functions) functions = &functionsOf(programPath);
        bool ok = false;
        // An offset too large for 64 bits clears ok, and the line is kept.
        const quint64 offset = m.captured(2).toULongLong(&ok, 16);
        const Function* f = ok ? functionAt(*functions, offset) : nullptr;
        if (!f) continue;
        // The offset becomes relative to the function: 0x1234 in a function starting at 0x1200 is
        // written as +0x34.
        line = m.captured(1) + QLatin1Char('(') + QString::fromUtf8(demangled(f->name)) + QStringLiteral("+0x") +
               QString::number(offset - f->start, 16) + QLatin1Char(')') + m.captured(3);
    }
    return lines.join(QLatin1Char('\n'));
}

QString nameFrames(const QString& trace) {
    const QString& self = frame_names_impl::runningProgram();
    return self.isEmpty() ? trace : nameFrames(trace, self);
}

QString nameFramesWrittenAt(const QString& trace, qint64 writtenMs) {
    // When the program's path is unknown the limit is the largest value, so no trace counts as
    // newer and none is renamed.
    static const qint64 programWritten =
        frame_names_impl::runningProgram().isEmpty()
            ? std::numeric_limits<qint64>::max()
            : QFileInfo(frame_names_impl::runningProgram()).lastModified().toMSecsSinceEpoch();
    return writtenMs > programWritten ? nameFrames(trace) : trace;
}

} // namespace frame_names
