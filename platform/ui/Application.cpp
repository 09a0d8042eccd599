/*
 * Keeps the application-wide state in one function-local static and routes every event through
 * VclApplication::notify. The message event may take an event first. Status tips become the
 * current hint and fire the hint event. Tooltips of widgets that set no duration of their own are
 * shown for the hint hide pause. Anything thrown on the way goes to handleApplicationException.
 * The accessors below read and write the same static state.
 */
#include "platform/ui/Application.h"

#include "platform/ui/MessageBox.h"

#include <QHelpEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

struct ApplicationState {
    ApplicationEvents events;
    // QPointer becomes null when the form is destroyed, so applicationMainForm then returns null
    // rather than a dangling pointer.
    QPointer<QWidget> mainForm;
    QString hint;
    int hintHidePause = 2500;
};

ApplicationState& state()
{
    // Built on the first call, so the state exists before any other code asks for it.
    static ApplicationState s;
    return s;
}

// Shows a tooltip for the hint hide pause instead of Qt's length-based time.
bool showToolTip(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    // A widget with its own toolTipDuration (0 or more) keeps Qt's handling, as do non-widgets and
    // widgets without tooltip text.
    if (!widget || widget->toolTip().isEmpty() || widget->toolTipDuration() >= 0)
        return false;
    // The cast holds because only QEvent::ToolTip events reach here, and Qt sends those as
    // QHelpEvents.
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), state().hintHidePause);
    return true;
}

}  // namespace

VclApplication::VclApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VclApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        const ApplicationEvents& events = state().events;
        // The message event runs before anything else; returning true ends the event here, so
        // neither the hint update nor Qt's delivery happens.
        if (events.OnMessage && events.OnMessage(receiver, event))
            return true;
        switch (event->type()) {
        case QEvent::StatusTip:
            // The hint is stored before OnHint fires, so the handler can read the new text with
            // applicationHint().
            state().hint = static_cast<QStatusTipEvent*>(event)->tip();
            if (events.OnHint)
                events.OnHint();
            break;
        case QEvent::ToolTip:
            if (showToolTip(receiver, event))
                return true;
            break;
        default:
            break;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        handleApplicationException(receiver, error);
    } catch (...) {
        handleApplicationException(receiver, std::runtime_error("Unknown exception"));
    }
    // Reached only after an exception was handled; false tells Qt the event was not consumed.
    return false;
}

ApplicationEvents& applicationEvents()
{
    return state().events;
}

void handleApplicationException(QObject* sender, const std::exception& error)
{
    try {
        if (state().events.OnException)
            state().events.OnException(sender, error);
        else
            ApplicationMessageBox(QString::fromUtf8(error.what()), QApplication::applicationDisplayName(),
                                  MB_OK | MB_ICONERROR);
    } catch (const std::exception& inner) {
        // The report itself failed; the event loop must go on all the same.
        std::fprintf(stderr, "%s\n%s\n", error.what(), inner.what());
    } catch (...) {
        // A non-standard exception from the report itself carries no text, so only the original
        // message can be printed.
        std::fprintf(stderr, "%s\n", error.what());
    }
}

QWidget* applicationMainForm()
{
    return state().mainForm.data();
}

void setApplicationMainForm(QWidget* form)
{
    state().mainForm = form;
}

QString applicationHint()
{
    return state().hint;
}

int applicationHintHidePause()
{
    return state().hintHidePause;
}

void setApplicationHintHidePause(int milliseconds)
{
    state().hintHidePause = milliseconds;
}
