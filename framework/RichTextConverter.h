// Stored rich text turned into HTML fragments for explorer pages.
//
// A hidden editor control loads the stored document and exports it as HTML
// with CSS classes; the converter then gives the classes of this conversion
// their own prefix ("lum" + n + "_", n counting every conversion of the run),
// so that fragments of one page never share a class, wraps the fragment in a
// span of its base style, and turns paragraphs into lines ended by <br/> so
// that the fragment flows inside the page's own markup. The style sheet of
// the fragment is written to a temporary CSS file (listed in CssFiles) for the
// page to merge into its head; pictures are written to temporary files of
// their own format (listed in PictureFiles), which the page refers to by name.
// Temporary files are made in the process's private temporary folder and
// created exclusively.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class QBuffer;
class TGraphic;
class TLumRichEdit;

class TRichTextConverter {
public:
    TRichTextConverter() = default;
    ~TRichTextConverter();
    TRichTextConverter(const TRichTextConverter&) = delete;
    TRichTextConverter& operator=(const TRichTextConverter&) = delete;

    // Empties CssFiles and PictureFiles (the files stay) and clears
    // RemoveTemplateLinks; ClassCounter and the editor stay.
    void Reset();

    // The hidden editor: made on first use, a child of the application's main
    // form (which frees it) when there is one.
    TLumRichEdit& EditorControl();
    // The HTML fragment of the editor's current document (its links to
    // explorer templates made plain text first when RemoveTemplateLinks is
    // set). Raises what writing the temporary files raises.
    QString DocumentToHtml();

    // The export's handlers: a picture goes into a temporary file of its own
    // format, which the page refers to; a link to an explorer template opens
    // in a new window.
    void SavePicture(const TGraphic& graphic, QString& location, bool& doDefault);
    void WriteHyperlink(int itemNo, QString& target, QString& extras);

    QStringList CssFiles;
    QStringList PictureFiles;
    bool RemoveTemplateLinks = false;
    std::int32_t ClassCounter = 0;
    QPointer<TLumRichEdit> Editor;

private:
    void MakeTemplateLinksPlain();
};

// The HTML fragment of a stored document (plain text in the ANSI code page;
// anything else is shown as its text). The stream is emptied. An empty
// stream gives the empty text; any failure ends the conversion silently with
// the empty text.
QString ConvertRichTextToHtml(TRichTextConverter& converter, QBuffer& stream);
