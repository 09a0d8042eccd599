/*
 * Turns the URL text into an address with QUrl::fromUserInput and hands it to ShellExecute; an
 * invalid one gives SE_ERR_FNF.
 */
#include "platform/shell/GoToWeb.h"

#include "platform/shell/ShellExecute.h"

#include <QUrl>

int TGoToWeb::Execute() const
{
    const QUrl url = QUrl::fromUserInput(URL);
    if (!url.isValid())
        return SE_ERR_FNF;
    return ShellExecute(QStringLiteral("open"), url.toString(), QString(), QString(), SW_SHOWNORMAL);
}
