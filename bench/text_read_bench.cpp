// text_read_bench: what reading a text file as lines costs as the file grows.
//
//   text_read_bench [MEGABYTES]
//   text_read_bench --read FILE    (one read, as the bench runs it in a fresh process)
//
// For three shapes of file, each MEGABYTES (default 4) and then ten times as
// large, readTextFileLines is timed (best of three reads, each in a fresh process)
// and its peak memory measured. Printed per shape: the time at 10x
// over the time at 1x (a cost linear in the file's size gives about 10; one
// that grows as the square, about 100), and the peak memory of the read over
// the file's size at each size.
//   - one long line: clean UTF-8 text with no line break at all;
//   - short lines: UTF-8 lines of about 40 bytes;
//   - tiny words: one line of two-letter words, one in three with a UTF-8
//     sequence and one in three with a stray byte, so that every word is judged.
#include "platform/rtl/TextFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray makeFile(int shape, qsizetype size)
{
    static const char* const kPieces[3] = {
        "Caf\xC3\xA9 \xC2\xAB Noir \xC2\xBB, L\xC3\xA9vi-Strauss \xD0\x9A\xD0\xBE\xD1\x80 ",
        "Tristes Tropiques,L\xC3\xA9vi-Strauss\r\n",
        "a\xC3\xA9 b\xE9 cd ",
    };
    const QByteArray piece(kPieces[shape]);
    QByteArray bytes;
    bytes.reserve(size + piece.size());
    while (bytes.size() < size)
        bytes.append(piece);
    return bytes;
}

qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Read {
    double seconds;
    double peakBytes;
};

// One read in a fresh process, so that no earlier read has warmed the heap
// or left a high-water mark: its time, and its peak resident memory less what
// the process held before reading.
Read readInFreshProcess(const QString& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    const QByteArray file = path.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execl("/proc/self/exe", "text_read_bench", "--read", file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char answer[64] = {};
    const ssize_t got = read(fds[0], answer, sizeof answer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Read result{0, 0};
    if (got <= 0 || std::sscanf(answer, "%lf %lf", &result.seconds, &result.peakBytes) != 2)
        std::abort();
    return result;
}

// The child's side of readInFreshProcess.
int readOnce(const char* path)
{
    const qint64 before = statusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const QStringList lines = readTextFileLines(QString::fromLocal8Bit(path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %lld\n", seconds, (long long)((statusKilobytes("VmHWM:") - before) * 1024));
    return lines.isEmpty() ? 1 : 0;
}

// The best time of three reads, and the peak memory of the last.
Read bestOfThree(const QString& path)
{
    Read best = readInFreshProcess(path);
    for (int round = 1; round < 3; ++round) {
        const Read next = readInFreshProcess(path);
        best = {std::min(best.seconds, next.seconds), next.peakBytes};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readOnce(argv[2]);
    const qsizetype megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const char* const names[3] = {"one long line", "short lines", "tiny words"};
    std::printf("%-14s %9s %9s %8s %11s %11s\n", "shape", "1x s", "10x s", "ratio", "peak/1x", "peak/10x");
    for (int shape = 0; shape < 3; ++shape) {
        double seconds[2];
        double peak[2];
        for (int scale = 0; scale < 2; ++scale) {
            const QByteArray bytes = makeFile(shape, megabytes * (scale ? 10 : 1) << 20);
            const QString path = dir.filePath(QStringLiteral("text.txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return 1;
            file.close();
            const Read read = bestOfThree(path);
            seconds[scale] = read.seconds;
            peak[scale] = read.peakBytes / double(bytes.size());
        }
        std::printf("%-14s %9.3f %9.3f %8.2f %11.2f %11.2f\n", names[shape], seconds[0], seconds[1],
                    seconds[1] / seconds[0], peak[0], peak[1]);
    }
    return 0;
}
