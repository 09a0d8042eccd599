// The framework's rich-text editor control for memo fields and notes.
//
// On top of the rich-text editor it adds: colours that follow the read-only
// and enabled states, the memo font of the settings, the date (Ctrl+D) and
// time (Ctrl+T) typed in with the locale's formats, a dispatcher of editing
// and formatting commands by the sender's Tag, hyperlinks made of web and mail
// addresses as they are typed, HTML pasted from the clipboard, pictures from
// files through one shared picture dialog whose folder and filter are kept in
// the registry, one bullet list style, and the refusal to follow links to
// explorer templates.
//
// The editor reads and extends its own style sheet (OwnStyle), made and
// assigned by the constructor, even when a host gives it another one.
//
// A host that sets the control up as a form loader does calls Loaded() once
// it is done: only then do typed addresses become links, text style 0 take the
// control's font and the Tab key move the focus.
//
// The unit's start-up and exit code: LumRichEditInitialization and
// LumRichEditFinalization (the exit code keeps the picture dialog's folder
// and filter).
#pragma once

#include "platform/richtext/RichView.h"
#include "platform/ui/FontDialog.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// Gives the style of a text style turned into a hyperlink style (toHyperlink)
// or back into plain text.
using TLinkStyleConversion = std::function<int(int oldStyleNo, bool toHyperlink)>;

class TLumRichEdit : public TRichViewEdit {
public:
    explicit TLumRichEdit(QWidget* owner = nullptr);
    ~TLumRichEdit() override;

    // --- published ----------------------------------------------------------
    bool InsertDateOK() const { return FInsertDateOK; }
    void SetInsertDateOK(bool value) { FInsertDateOK = value; }
    bool InsertTimeOK() const { return FInsertTimeOK; }
    void SetInsertTimeOK(bool value) { FInsertTimeOK = value; }
    bool ReadOnly() const { return TRichViewEdit::ReadOnly(); }
    void SetReadOnly(bool value);
    // Kept for the hosting form; the control does not read it.
    bool ShowEditorPopup() const { return FShowEditorPopup; }
    void SetShowEditorPopup(bool value) { FShowEditorPopup = value; }

    // --- public fields --------------------------------------------------------
    std::unique_ptr<TRVStyle> OwnStyle;
    // Parameters of the text and paragraph style conversions.
    bool CmdBold = false;
    bool CmdItalic = false;
    bool CmdUnderline = false;
    QString CmdFontName;
    int CmdFontSize = 0;
    TColor CmdTextColor = 0;
    TColor CmdBackColor = 0;
    TColor CmdParaColor = 0;
    TFont CmdFont;

    // --- operations -----------------------------------------------------------
    // Does nothing here; command 10 runs it.
    virtual void CustomCommand();
    // Runs the command whose code is the sender's Tag (its integer property
    // "Tag"): 1 cut, 2 copy, 3 PasteSpecial, 4 select all, 10 CustomCommand,
    // 11 ChooseFont, 12-15 align left, centre, right, justify, 16 bullets on
    // or off, 17 InsertPictureFromFile, 18 PastePlainText, 19 nothing, 20
    // InsertTableRowBelow. Other codes do nothing.
    virtual void ExecuteCommand(QObject* sender);
    // Empty; never called.
    virtual void ReservedHook();
    // As a form loader calls it after reading the control.
    void Loaded();

    // Deletes unused styles; text style 0 takes the settings' memo font; the
    // one list style becomes the bullet list "Bullets".
    void ResetStyles();
    // Clears the document and loads the stream from its start: a stored
    // document is plain text in the ANSI code page, each line a paragraph of
    // text style 0 and paragraph style 0.
    void LoadDocument(QIODevice& stream);
    // The current date (short date format) or time (long time format) at the
    // caret in the current text style.
    void InsertDate();
    void InsertTime();
    // A web address: begins (in lower case) with a scheme or "www." / "ftp.".
    static bool IsLinkText(const QString& text);
    // A mail address: holds "@" and its last "." stands after its first "@".
    static bool IsMailText(const QString& text);
    // The clipboard holds HTML that the editor should take as HTML.
    bool CanPasteHtml() const;

    void PasteSpecial();
    void PasteHtml();
    void PastePlainText();
    void SelectAllText();
    void ChooseFont();
    void InsertPictureFromFile();
    void InsertTableRowBelow();
    // The caret's paragraph is an item of a bullet (not numbered) list.
    bool IsInBulletList() const;
    // Turns the word before the caret into a hyperlink when it is a web or
    // mail address (tagged with its target when tagging is asked for).
    void DetectLink(bool tagging, const TLinkStyleConversion& conversion);
    // At the end of a hyperlink, the next typed text is plain.
    void CloseLink(const TLinkStyleConversion& conversion);
    int LinkStyleConversion(int oldStyleNo, bool toHyperlink);

    // --- event handlers -------------------------------------------------------
    void HandleJump(int id);
    int HandleStyleConversion(int styleNo, int userData);
    int HandleParaStyleConversion(int styleNo, int userData);
    void HandleReadHyperlink(const QString& target, QString& tag);
    // A picture that an imported document refers to is not supplied.
    void HandleImportPicture(const QString& location, std::unique_ptr<TGraphic>& graphic);
    void HandleKeyDownEvent(QObject* sender, int& key, Qt::KeyboardModifiers shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void CMColorChanged() override;
    void CMEnabledChanged() override;
    void CMFontChanged() override;

private:
    bool FInsertDateOK = true;
    bool FInsertTimeOK = true;
    bool FShowEditorPopup = true;
    bool FDateRequested = false;
    bool FTimeRequested = false;
    bool FApplyingFont = false;
    TFontDialog FFontDialog;

    void UpdateColors();
    // Every hyperlink style of the style sheet blue and underlined.
    void RecolorLinks();
    bool IsDocumentEmpty() const;
    TFontInfo OwnTextStyle(int styleNo) const;
    TParaInfo OwnParaStyle(int styleNo) const;
};

void LumRichEditInitialization();
void LumRichEditFinalization();
// Writes the picture dialog's folder and filter index to the registry.
void SavePictureDialogSettings();
