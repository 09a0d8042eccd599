/*
 * Cuts a tag's text into a name and attributes in one pass. segment marks where the not-yet-copied
 * text begins, takeSegment copies the text up to a cut into token, and finishToken hands a
 * finished, non-empty token to name first and to attributes after that.
 */
#include "framework/htmlmisc.h"

void SplitTag(const QString& tagText, QStringList& attributes, QString& name)
{
    name.clear();
    QString text = tagText;
    // The size > 1 test keeps a lone "<" or ">" as the text.
    if (text.size() > 1 && text.front() == '<')
        text.remove(0, 1);
    if (text.size() > 1 && text.back() == '>')
        text.chop(1);

    qsizetype segment = 0;
    QString token;
    bool inDouble = false;
    bool inSingle = false;
    const auto takeSegment = [&](qsizetype end) {
        token += text.mid(segment, end - segment);
    };
    const auto finishToken = [&] {
        if (token.isEmpty())
            return;
        if (name.isEmpty())
            name = token;
        else
            attributes.append(token);
        token.clear();
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool quoted = inDouble || inSingle;
        // Quote characters are cut out by copying around them, so a"b c" gives the single token ab
        // c: the blank inside the quotes does not end the token.
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            takeSegment(i);
            segment = i + 1;
            finishToken();
        } else if (!quoted && c == '\n') {
            takeSegment(i);
            segment = i + 1;
        } else if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            takeSegment(i);
            segment = i + 1;
        } else if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            takeSegment(i);
            segment = i + 1;
        } else if (!quoted && c == '=') {
            // The "=" is kept, since the copy runs to i + 1, and the blanks after it are skipped.
            // i = next - 1 lets the loop's ++i land on the first character after them.
            takeSegment(i + 1);
            qsizetype next = i + 1;
            while (next < text.size() &&
                   (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' || text[next] == '\n'))
                ++next;
            segment = next;
            i = next - 1;
        }
    }
    takeSegment(text.size());
    finishToken();
}
