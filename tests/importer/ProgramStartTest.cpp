// The program started without a display it can open: a plain message and
// exit status 1, never Qt's abort; any other failure of Qt's start is told as
// Qt tells it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// One run of the program: a label printed on failure, environment entries written NAME=VALUE, and
// the text its standard error must contain.
struct TStartCase {
    const char* what;
    QStringList variables;  // NAME=VALUE
    QString message;
};

TEST(ProgramStart, WithoutADisplayItCanOpenSaysSoAndExitsWithOne)
{
    QTemporaryDir runtime;  // where a Wayland client looks for its compositor: none is there
    const QString notSet = "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set).";
    const QString notOpened = "Volarix Importer needs a graphical display (the one named by DISPLAY or "
                              "WAYLAND_DISPLAY could not be opened).";
    const TStartCase cases[] = {
        {"no display named", {}, notSet},
        {"DISPLAY names no running server", {"DISPLAY=:97"}, notOpened},
        {"WAYLAND_DISPLAY names no compositor", {"WAYLAND_DISPLAY=volarix-none"}, notOpened},
    };
    for (const TStartCase& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Clearing these first means every case starts with no display and no forced platform, so
        // only the case's own entries below choose what the program tries to open.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(name);
        // Pointing XDG_RUNTIME_DIR at the empty temporary folder keeps a Wayland client from
        // finding the session's real compositor.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // Split at the first '=': section(0, 0) is the name and section(1) is the rest, so
        // "DISPLAY=:97" sets DISPLAY to ":97".
        for (const QString& variable : c.variables)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VOLARIX_PROGRAM), {});
        // A timeout of -1 waits without limit; false means the program never started or never
        // finished.
        ASSERT_TRUE(program.waitForFinished(-1)) << c.what;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(program.exitCode(), 1) << c.what;
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(c.message)) << c.what << ": " << errors.toStdString();
        // Qt's platform-plugin abort suggests reinstalling, so this word's absence shows the
        // program's own message took its place.
        EXPECT_FALSE(errors.contains("Reinstalling")) << c.what;
    }
}

TEST(ProgramStart, APlatformPluginThatIsNotInstalledIsNotCalledAMissingDisplay)
{
    QTemporaryDir folder;  // where a core file would go; none is made
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(name);
    // A platform with no plugin installed fails for a reason other than a display, so the display
    // message must not appear.
    env.insert("QT_QPA_PLATFORM", "volarix-none");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    // Runs in the child before the program starts: a zero core-size limit lets the expected abort
    // end without writing a core file.
    program.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    program.start(QStringLiteral(VOLARIX_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(-1));
    // A crash exit shows that Qt's own abort was left to run for this failure.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.contains("Could not find the Qt platform plugin \"volarix-none\"")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("needs a graphical display")) << errors.toStdString();
}

}  // namespace
