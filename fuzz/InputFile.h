// The input of a harness as a file, for the code that reads a file by its
// name: one temporary file (in TMPDIR) per process, rewritten with each input.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>
#include <memory>

inline QString WriteInputFile(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<QTemporaryFile> file = [] {
        auto f = std::make_unique<QTemporaryFile>();
        if (!f->open())
            std::abort();
        f->close();
        return f;
    }();
    QFile out(file->fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    out.close();
    return file->fileName();
}
