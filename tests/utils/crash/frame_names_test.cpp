/*
 * Checks that stack trace lines with a bare offset into this program get the name of the function,
 * while other lines stay untouched. The tests build such a line from the address of a known
 * function, pass it through nameFrames and compare the result; the last one takes a live trace
 * instead.
 */
#include "core/crash/crash_catcher.h"
#include "core/crash/frame_names.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace frame_names_test_impl {

// Must stay a real function with its own address and symbol: noinline prevents a copy in the
// caller, and the empty asm keeps calls from being optimised away.
[[gnu::noinline]] int frameNamesProbe(int x) {
    asm volatile("");
    return x * 3 + 1;
}

QString self() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// The line backtrace_symbols writes for `address` in this program when it has no dynamic symbol.
QString unnamedLine(const void* address, quintptr extra) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fbase) return {};
    // The offset counts from the load address of the program. With a base of 0x5000, a function at
    // 0x6100 and an extra of 2, the line ends in (+0x1102) [0x6102].
    const quintptr offset = quintptr(address) - quintptr(info.dli_fbase) + extra;
    return QStringLiteral("%1(+0x%2) [0x%3]")
        .arg(self())
        .arg(QString::number(offset, 16))
        .arg(QString::number(quintptr(address) + extra, 16));
}

} // namespace frame_names_test_impl

using namespace frame_names_test_impl;

TEST(FrameNames, AnOffsetInsideAFunctionOfTheProgramGetsItsName) {
    ASSERT_EQ(frameNamesProbe(1), 4);
    const QString line = unnamedLine(reinterpret_cast<const void*>(&frameNamesProbe), 2);
    ASSERT_FALSE(line.isEmpty());
    // The neighbours show that only the matching line changes and that the number of lines stays
    // the same.
    const QString named = frame_names::nameFrames(QStringLiteral("first\n") + line + QStringLiteral("\nlast"));
    const QStringList lines = named.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("first"));
    EXPECT_EQ(lines[2], QStringLiteral("last"));
    EXPECT_TRUE(lines[1].startsWith(self() + QStringLiteral("(frame_names_test_impl::frameNamesProbe(int)+0x2) [0x")))
        << lines[1].toStdString();
}

TEST(FrameNames, OtherLinesStayAsTheyAre) {
    const QString program = self();
    // In turn: another library, a line that already has a name, an offset beyond the program, text
    // that is no frame, and an empty string.
    const QString lines[] = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6(+0x1234) [0x7f0000001234]"),
        program + QStringLiteral("(main+0x10) [0x55550000]"),
        program + QStringLiteral("(+0xfffffffffff0) [0x55550000]"),
        QStringLiteral("(no frames)"),
        QString(),
    };
    for (const QString& line : lines)
        EXPECT_EQ(frame_names::nameFrames(line), line) << line.toStdString();
    // A file without a symbol table names nothing.
    const QString unnamed = unnamedLine(reinterpret_cast<const void*>(&frameNamesProbe), 0);
    // The same line could be named from the real program; with a path that does not exist it must
    // come back unchanged, not empty.
    EXPECT_EQ(frame_names::nameFrames(unnamed, QStringLiteral("/nonexistent/") + QFileInfo(program).fileName()),
              unnamed);
}

TEST(FrameNames, ALiveTraceNamesTheCallersInTheProgram) {
    const QString trace = CrashCatcher::currentStackTrace();
    // GoogleTest builds this class name from the suite and test names, so renaming the test means
    // changing the text too.
    EXPECT_TRUE(trace.contains(QStringLiteral("FrameNames_ALiveTraceNamesTheCallersInTheProgram_Test::TestBody")))
        << trace.toStdString();
}
