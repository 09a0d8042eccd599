/*
 * Covers shell-folder lookup for shared and personal folders: XDG_DATA_DIRS defaults and explicit
 * overrides. It also covers ShellExecute's error codes from the real handler, and replacing that
 * handler with a recorder.
 */
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellFolders.h"

#include "support/ShellExecuteRecorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ShellFolders, SharedFoldersAreSettingsWithXdgDefaults)
{
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // The relative entry is skipped, so the first absolute entry, /opt/share, is used.
    qputenv("XDG_DATA_DIRS", "relative/ignored:/opt/share:/usr/share");
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_DOCUMENTS), "/opt/share");
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_APPDATA), "/opt/share");
    qputenv("XDG_DATA_DIRS", "");
    // With the variable empty, the fallback is /usr/local/share.
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_APPDATA), "/usr/local/share");

    setCommonAppDataFolder("/srv/common/");
    // The trailing slash of the setting is dropped.
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_APPDATA), "/srv/common");
    setCommonAppDataFolder({});
    // The environment is restored so other tests see the original value.
    qputenv("XDG_DATA_DIRS", saved);

    setDocumentsFolder("/tmp/docs");
    EXPECT_EQ(shellFolderPath(CSIDL_PERSONAL), "/tmp/docs");
    setDocumentsFolder({});
    EXPECT_FALSE(shellFolderPath(CSIDL_PERSONAL).isEmpty());
    // An unknown folder id gives an empty path.
    EXPECT_EQ(shellFolderPath(-1), "");
}

TEST(ShellExecute, RealHandlerReportsWhatItCannotOpen)
{
    QTemporaryDir dir;
    struct Case {
        QString operation, file;
        int want;
    } cases[] = {
        {"open", "", SE_ERR_FNF},
        {"open", dir.filePath("missing.txt"), SE_ERR_FNF},
        {"open", "\"" + dir.filePath("missing.txt") + "\"", SE_ERR_FNF},
        {"open", dir.filePath("no-folder/missing.txt"), SE_ERR_PNF},
        {"open", "C:\\Windows\\notepad.exe", SE_ERR_FNF},
        {"print", dir.path(), SE_ERR_NOASSOC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellExecute(c.operation, c.file, "", "", SW_SHOWNORMAL), c.want) << c.file.toStdString();
}

TEST(ShellExecute, RecorderReplacesTheRealHandler)
{
    // While the recorder exists it receives the calls and returns its set result, so nothing is
    // actually opened.
    ShellExecuteRecorder recorder;
    recorder.setResult(SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecute("open", "https://example.com", "", "/tmp", SW_SHOWMAXIMIZED), SE_ERR_NOASSOC);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().file, "https://example.com");
    EXPECT_EQ(recorder.last().directory, "/tmp");
    EXPECT_EQ(recorder.last().showCommand, SW_SHOWMAXIMIZED);
}
