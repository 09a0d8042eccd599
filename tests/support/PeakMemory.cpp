/*
 * Measures how far the process's resident-memory high-water mark rises above its resident size at
 * construction, using the /proc/self files.
 */
#include "support/PeakMemory.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace {

// A figure of /proc/self/status, in bytes (0 when it cannot be read).
size_t statusBytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return size_t(line.mid(prefix.size()).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

}  // namespace

TPeakGrowth::TPeakGrowth()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets VmHWM to the current RSS. The reset counts only when the
    // single byte was written.
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    start_ = statusBytes("VmRSS");
    // A zero start means VmRSS could not be read, so the result is treated as not measuring.
    measures_ = reset && start_ > 0;
}

size_t TPeakGrowth::Bytes() const
{
    const size_t peak = statusBytes("VmHWM");
    // The min keeps the unsigned subtraction from wrapping when the peak reads below start_, so
    // that case gives 0.
    return peak - std::min(start_, peak);
}
