/*
 * Checks that, while a MessageBoxRecorder lives, ApplicationMessageBox calls are recorded with
 * their text, caption, buttons and icon, and are answered by the recorder: from queued answers,
 * from a fixed answer, or else with the box's default button. A recorder made inside another takes
 * the calls only until it is destroyed.
 */
#include "platform/ui/MessageBox.h"

#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

TEST(MessageBox, RecorderSeesEveryBoxAndAnswersFromItsQueue)
{
    MessageBoxRecorder recorder;
    recorder.queueAnswer(IDNO);
    EXPECT_EQ(ApplicationMessageBox("Replace?\r\rReally", "Import", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Only one answer was queued, so this second box gets its default button, OK.
    EXPECT_EQ(ApplicationMessageBox("Done", "Import", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(recorder.count(), 2u);
    EXPECT_EQ(recorder.calls()[0].text, "Replace?\r\rReally");
    EXPECT_EQ(recorder.calls()[0].caption, "Import");
    // The flags are split into the button set and the icon, so each compares alone.
    EXPECT_EQ(recorder.calls()[0].buttons(), MB_YESNO);
    EXPECT_EQ(recorder.calls()[0].icon(), MB_ICONQUESTION);
    EXPECT_EQ(recorder.last().icon(), MB_ICONINFORMATION);
}

TEST(MessageBox, DefaultAnswerIsTheBoxsDefaultButton)
{
    struct Case {
        unsigned flags;
        int want;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
    };
    MessageBoxRecorder recorder;
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationMessageBox("t", "c", c.flags), c.want) << c.flags;
    // MB_OKCANCEL defaults to IDOK, so getting IDCANCEL shows that the fixed answer overrides the
    // default.
    recorder.setFixedAnswer(IDCANCEL);
    EXPECT_EQ(ApplicationMessageBox("t", "c", MB_OKCANCEL), IDCANCEL);
}

TEST(MessageBox, RecordersNestAndRestoreTheOuterOne)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        ApplicationMessageBox("inner", "c", MB_OK);
        EXPECT_EQ(inner.count(), 1u);
    }
    // Once inner is gone, calls reach outer again, and outer counts none of inner's.
    ApplicationMessageBox("outer", "c", MB_OK);
    ASSERT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.last().text, "outer");
}
