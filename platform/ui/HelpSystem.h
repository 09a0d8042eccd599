// Help: the application's help file and the road by which a help context is
// opened.
//
// Every request (file and context) is recorded as the last one, then handed
// to the handler. The default handler opens the file with the desktop's
// handler for its kind; a help file that does not exist, or one nothing can
// open, is reported in an error message box, as a help viewer reports it.
// Tests install a handler that records and opens nothing.
#pragma once

#include <QString>

#include <functional>
#include <optional>

struct HelpRequest {
    QString HelpFile;
    int Context = 0;
};

using HelpHandler = std::function<void(const HelpRequest&)>;

// Installs a handler (an empty one restores the default); returns the previous one.
HelpHandler setHelpHandler(HelpHandler handler);

// The application's help file ('' until set).
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& helpFile);

// Opens the application's help file at the context.
void ApplicationHelpContext(int context);
// Opens a help file at the context.
void ShowHelpContext(const QString& helpFile, int context);

// The last request made since the program started (or since it was cleared).
std::optional<HelpRequest> LastHelpRequest();
void ClearLastHelpRequest();
