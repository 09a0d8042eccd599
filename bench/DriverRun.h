// One run of the headless import driver, timed as a whole process, for the
// benches that measure how an import grows with its source.
#pragma once

#include "bench/BenchCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>

// import_run on the source into a fresh catalogue in folder; the seconds it
// took, or -1 when the catalogue could not be made or the import failed.
// keep leaves the driver's messages on stdout.
inline double importSeconds(const QString& folder, const char* kind, const QString& source, bool keep)
{
    const QString catalogue = folder + "/catalogue.mdb";
    if (!makeCatalogue(catalogue))
        return -1;
    const QByteArray driver = QFile::encodeName(QCoreApplication::applicationDirPath() + "/import_run");
    const QByteArray cat = QFile::encodeName(catalogue), src = QFile::encodeName(source);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0 && !keep)
            dup2(devnull, 1);
        execl(driver.constData(), driver.constData(), "--catalogue", cat.constData(), "--source", kind,
              src.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}
