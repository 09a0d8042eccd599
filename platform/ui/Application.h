// The program's application object: the QApplication every event passes
// through, and the application-wide events the system's code hooks (the
// exception, hint and message events), the main form, the hint hide pause and
// the current hint.
//
// Exceptions never cross Qt's event loop: notify() catches what escapes an
// event handler and hands it to the exception event; with none set, the
// exception's message is shown in an error message box (caption: the
// application's title). The message event sees every event before its
// receiver and may take it. A status tip reaching a window becomes the
// current hint and fires the hint event.
//
// The events are process-wide state of the GUI thread, like the application
// object itself; the program's main block and every test program make a
// VclApplication, so the events work wherever widgets do.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// Receives the object whose event handler raised, and the exception.
using ApplicationExceptionEvent = std::function<void(QObject* sender, const std::exception& error)>;
using ApplicationHintEvent = std::function<void()>;
// True when it handled the event, which then goes no further.
using ApplicationMessageEvent = std::function<bool(QObject* receiver, QEvent* event)>;

class VclApplication : public QApplication {
public:
    VclApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

struct ApplicationEvents {
    ApplicationExceptionEvent OnException;
    ApplicationHintEvent OnHint;
    ApplicationMessageEvent OnMessage;
};

// The hooked events (empty ones do nothing).
ApplicationEvents& applicationEvents();

// What the application does with an exception that escaped an event handler:
// the exception event, or the default message box.
void handleApplicationException(QObject* sender, const std::exception& error);

// The main form (the first form the program made); null when there is none.
QWidget* applicationMainForm();
void setApplicationMainForm(QWidget* form);

// The text of the current hint (the last status tip shown).
QString applicationHint();

// How long a tooltip stays, in milliseconds (2500 until changed).
int applicationHintHidePause();
void setApplicationHintHidePause(int milliseconds);
