#pragma once

#include <QtCore/QString>

// The program exports none of its own symbols (the loader then has a small table to read at each
// start), so backtrace_symbols writes the program's frames as "path(+0xOFFSET) [0xADDRESS]".
// These functions name such frames from the function symbols of the program's own file.
namespace frame_names {
// Each line of `trace` that is a frame of the running program with an offset inside one of its
// functions becomes "path(function+0xOFFSET) [0xADDRESS]"; every other line is kept as it is.
// The symbols are read at the first call; a stripped program leaves the trace unchanged.
QString nameFrames(const QString& trace);
// The same for a trace written at `writtenMs` (ms since the epoch), and only when that is after the
// running program's file was last written: older traces may come from another build.
QString nameFramesWrittenAt(const QString& trace, qint64 writtenMs);
// The same over the file at `programPath` instead of the running program (for tests).
QString nameFrames(const QString& trace, const QString& programPath);
} // namespace frame_names
