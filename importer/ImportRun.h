// The target side of one import, shared by every import form: the target
// tables opened once as table-type recordsets on TargetDatabase, the running
// count in the form's caption, the new Book row and its BookCustom twin made
// current through their last-modified bookmarks, the column writes, the link
// rows of the current book and the cover-picture procedure.
//
// Invariants: after AddBookRow the Book recordset's current row is the new
// book (its bookmark was set to LastModified), and BookID() is that row's ID
// until the next AddBookRow; link rows are only added once it is known, and
// the book is linked to each keyword once.
// Every recordset is freed with the run, on every way out.
//
// The transaction, the cursor and the closing messages belong to the form
// (TImportForm::btnStartClick), which makes one run per press of Start.
#pragma once

#include "platform/rtl/Variant.h"
#include "platform/shell/WindowsPath.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class DAORecordset;
class QBuffer;
class QWidget;
class TLumImage;

// A picture kind a source stores in the catalogue: its extension (lower case,
// with the dot) and its BookImage.ImageType code.
struct TStoredPictureKind {
    const char* Extension;
    int Code;
};

// BookImage.ImageType of a picture stored as a reference to an external file.
constexpr int kExternalPicture = 99;

// The characters BookImage.ImageFilename holds: the longest reference path.
constexpr int kPictureReferenceWidth = 255;

// The code of the path's extension among the stored kinds (compared in lower
// case), else kExternalPicture.
int PictureCode(const QString& path, std::initializer_list<TStoredPictureKind> storedKinds);

// A text read as a whole number; 0 when it is not one.
int WholeNumberOrZero(const QString& text);

// The message of an exception of the run (its what() is UTF-8).
QString ExceptionMessage(const std::exception& error);

class TImportRun {
public:
    // Opens the tables in the given order (Book first). The caption shows
    // progressPrefix, the count and ")". Pictures named by a relative or
    // Windows path are looked for beside sourcePath.
    TImportRun(QWidget& form, const QString& progressPrefix, const QStringList& tables, const QString& sourcePath);
    ~TImportRun();
    TImportRun(const TImportRun&) = delete;
    TImportRun& operator=(const TImportRun&) = delete;

    // An opened target table.
    DAORecordset& Table(const QString& name) const;
    DAORecordset& Book() const { return *book_; }

    // The file a picture path names beside the source file (LocateWindowsPath),
    // or '' when there is none.
    QString LocateSourceFile(const QString& path);

    int Count() const { return count_; }
    // One more record: the caption shows the new count.
    void CountRecord();

    // The common start of a book: CountRecord, AddBookRow, AddTwinRow (when
    // BookCustom is open), EditBook. Sources that depart from it call the pieces.
    void StartBook();
    // Book.AddNew, the given columns, Update, and the new row made current;
    // its BookID is read.
    void AddBookRow(std::initializer_list<std::pair<const char*, Variant>> columns = {});
    // BookCustom.AddNew with the book's BookID, Update, made current.
    void AddTwinRow();
    // Both rows (the twin when BookCustom is open) into edit mode, and
    // Book.LastModified := now.
    void EditBook();
    // Book.Update, then BookCustom.Update when it is open.
    void UpdateBook();
    int BookID() const { return bookId_; }

    // The ID of a lookup value in table T with key column T (−1 for a blank one).
    int Lookup(const QString& table, const QString& value) const;
    // The long text into the long-binary column and into its _PlainText twin.
    void SetMemo(DAORecordset& table, const QString& column, const QString& text) const;
    // Book.Edit, column := value, Book.Update (a column that depends on child rows).
    void SetBookAfterwards(const QString& column, const Variant& value);

    // A row of a link table for the current book: AddNew, BookID, the
    // columns in order, Update.
    void AddLinkRow(const QString& table, std::initializer_list<std::pair<const char*, Variant>> columns);
    // A KeywordBookLink row for the current book to the keyword looked up
    // (Lookup) from the text, unless the book is already linked to that
    // keyword: the keyword column keeps 50 characters and compares without
    // case, so two subjects of a book may well be one keyword. A blank text
    // links −1 every time: each empty keyword of the source keeps its row.
    void AddKeywordLink(const QString& keyword);

    enum class PictureErrors { Report, Ignore };
    enum class PictureThumbnail { Make, None };
    // The cover-picture procedure. A stored kind (code below 99) is read from
    // the file the path names, saved into Image, and (unless thumbnail is
    // None) made into a JPEG thumbnail fitted into 100 x 150 in
    // ImageThumbnail; any failure there is shown (Report: the exception's
    // message under the form's caption) or ignored, and the row is written
    // with whatever was saved. Code 99 keeps the path as an external
    // reference; a path longer than kPictureReferenceWidth adds no row, and
    // is shown or ignored as a failure is.
    void AddPicture(const QString& path, int code, int index, PictureErrors errors,
                    PictureThumbnail thumbnail = PictureThumbnail::Make);
    // A stored picture whose bytes the source holds itself (a long-binary
    // column): the picture and its thumbnail are made first, and the
    // BookImage row is written only when both could be; otherwise the
    // failure is raised and no row is added.
    void AddStoredPicture(const QByteArray& bytes, int code, int index);

private:
    // A cover's failure in a message box under the form's caption.
    void ShowPictureError(const QString& message) const;
    // The picture control turns the stream's picture of the given kind into
    // its thumbnail (a JPEG fitted into 100 x 150).
    void MakeThumbnail(QBuffer& stream, int code);

    QWidget& form_;
    QString prefix_;
    QString sourceFolder_;
    FolderListings listings_;  // the source folder's, listed for this run
    std::vector<std::pair<QString, std::unique_ptr<DAORecordset>>> tables_;
    DAORecordset* book_ = nullptr;
    DAORecordset* twin_ = nullptr;  // null when the source writes no BookCustom
    int count_ = 0;
    int bookId_ = -1;
    std::unordered_set<int> keywordsLinked_;  // of the current book
    std::unique_ptr<TLumImage> picture_;  // made at the first picture
};
