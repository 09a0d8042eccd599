/*
 * Writes the records of one import into the target tables. The constructor opens each named table
 * as a table-type recordset, in the given order, and notes Book and the optional BookCustom twin.
 * For each book, StartBook (or the pieces it calls) adds the Book row and then the twin, and puts
 * both into edit mode; the caller writes them with UpdateBook. Link, keyword and picture rows
 * attach to bookId_, the ID read when the Book row was added. Picture files are found through the
 * source folder's listings, and the recordsets are freed in reverse order when the run ends.
 */
#include "importer/ImportRun.h"

#include "foundation/LumImage.h"
#include "foundation/OpDAO3x.h"
#include "importer/F_Main.h"
#include "platform/shell/WindowsPath.h"
#include "platform/ui/MessageBox.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

#include <stdexcept>

namespace {

// Table-type recordsets (dbOpenTable).
const Variant kOpenTable = Variant(1);

void MakeLastModifiedCurrent(DAORecordset& table)
{
    // After Update on an added row, the current row is not the new one; moving to the LastModified
    // bookmark makes it current, so the GetCollect and Edit that follow act on the new book.
    table.SetBookmark(table.GetLastModified());
}

// The message of the exception being handled. Everything the cover procedure
// calls raises std::exception; anything else would have no message of its own.
QString CurrentErrorMessage()
{
    // The active exception is rethrown to learn its type, so this may only be called inside a
    // catch block; called anywhere else it ends the program through std::terminate.
    try {
        throw;
    } catch (const std::exception& error) {
        return ExceptionMessage(error);
    } catch (...) {
        return QStringLiteral("The picture could not be added.");
    }
}

}  // namespace

int PictureCode(const QString& path, std::initializer_list<TStoredPictureKind> storedKinds)
{
    // The extension is the text from the last dot of the file name part, as
    // a Windows program reads it ("\" and "/" both end folders).
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only when it comes after the last folder separator. "C:\Scans\v1.2\cover" gives
    // no extension and so kExternalPicture; "C:\Scans\Cover.JPG" gives ".jpg".
    const qsizetype folderEnd = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString extension = dot > folderEnd ? path.mid(dot).toLower() : QString();
    for (const TStoredPictureKind& kind : storedKinds)
        if (extension == QLatin1String(kind.Extension))
            return kind.Code;
    return kExternalPicture;
}

int WholeNumberOrZero(const QString& text)
{
    bool ok = false;
    // Any text that is not a base-10 int, such as "12a", an empty text or a value out of int's
    // range, sets ok to false and so yields 0.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString ExceptionMessage(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

TImportRun::TImportRun(QWidget& form, const QString& progressPrefix, const QStringList& tables,
                       const QString& sourcePath)
    : form_(form), prefix_(progressPrefix), sourceFolder_(QFileInfo(sourcePath).path())
{
    for (const QString& name : tables) {
        // If an open throws, or the Book check below throws, tables_ is destroyed with the
        // half-built object, so the recordsets already opened are freed.
        tables_.emplace_back(name, TargetDatabase->OpenRecordset(name, kOpenTable, MissingParam));
        if (name == QLatin1String("Book"))
            book_ = tables_.back().second.get();
        else if (name == QLatin1String("BookCustom"))
            twin_ = tables_.back().second.get();
    }
    if (!book_)
        throw std::logic_error("an import writes Book");
}

TImportRun::~TImportRun()
{
    // Freed in reverse order of opening.
    while (!tables_.empty())
        tables_.pop_back();
}

DAORecordset& TImportRun::Table(const QString& name) const
{
    for (const auto& [tableName, recordset] : tables_)
        if (tableName == name)
            return *recordset;
    throw std::logic_error("target table not opened: " + name.toStdString());
}

void TImportRun::CountRecord()
{
    ++count_;
    // With the prefix "Readerware v2 (" and the third record, the caption reads "Readerware v2
    // (3)".
    form_.setWindowTitle(prefix_ + QString::number(count_) + u')');
}

void TImportRun::StartBook()
{
    CountRecord();
    // The twin is added after the book because it needs the bookId_ that AddBookRow reads. Edit
    // mode comes last, since AddNew and Update would end it.
    AddBookRow();
    if (twin_)
        AddTwinRow();
    EditBook();
}

void TImportRun::AddBookRow(std::initializer_list<std::pair<const char*, Variant>> columns)
{
    book_->AddNew();
    for (const auto& [column, value] : columns)
        book_->SetCollect(column, value);
    book_->Update();
    MakeLastModifiedCurrent(*book_);
    // The ID is read from the row just made current, and each link row of this book copies it.
    bookId_ = book_->GetCollect("BookID").toInt();
    // Each book starts with no keywords linked, so the same keyword may be linked again under the
    // next book.
    keywordsLinked_.clear();
}

void TImportRun::AddTwinRow()
{
    twin_->AddNew();
    twin_->SetCollect("BookID", bookId_);
    twin_->Update();
    MakeLastModifiedCurrent(*twin_);
}

void TImportRun::EditBook()
{
    book_->Edit();
    if (twin_)
        twin_->Edit();
    // The timestamp is held in the edit buffer and reaches the table only when UpdateBook is
    // called.
    book_->SetCollect("LastModified", Variant::fromDateTime(QDateTime::currentDateTime()));
}

void TImportRun::UpdateBook()
{
    book_->Update();
    if (twin_)
        twin_->Update();
}

int TImportRun::Lookup(const QString& table, const QString& value) const
{
    return TfrmMain::FindOrCreateLookup(table, table, value, QString());
}

void TImportRun::SetMemo(DAORecordset& table, const QString& column, const QString& text) const
{
    TfrmMain::SaveTextToBlob(text, table, column);
    // For example, column "Notes" also fills "Notes_PlainText" with the same text.
    table.SetCollect(column + QStringLiteral("_PlainText"), text);
}

void TImportRun::SetBookAfterwards(const QString& column, const Variant& value)
{
    book_->Edit();
    book_->SetCollect(column, value);
    book_->Update();
}

void TImportRun::AddLinkRow(const QString& table, std::initializer_list<std::pair<const char*, Variant>> columns)
{
    DAORecordset& link = Table(table);
    link.AddNew();
    link.SetCollect("BookID", bookId_);
    for (const auto& [column, value] : columns)
        link.SetCollect(column, value);
    link.Update();
}

void TImportRun::AddKeywordLink(const QString& keyword)
{
    const int id = Lookup(QStringLiteral("Keyword"), keyword);
    // For an ID other than −1, a failed insert means the keyword is already linked. A second
    // subject that looks up to the same ID 12 adds no row.
    if (id != -1 && !keywordsLinked_.insert(id).second)
        return;
    AddLinkRow(QStringLiteral("KeywordBookLink"), {{"KeywordID", id}});
}

QString TImportRun::LocateSourceFile(const QString& path)
{
    return LocateWindowsPath(path, sourceFolder_, listings_);
}

void TImportRun::AddPicture(const QString& path, int code, int index, PictureErrors errors,
                            PictureThumbnail thumbnail)
{
    // A reference is the path as the source wrote it; cut to fit, it would
    // name another file, so one the catalogue cannot hold is left out.
    if (code == kExternalPicture && path.size() > kPictureReferenceWidth) {
        if (errors == PictureErrors::Report)
            ShowPictureError(QStringLiteral("Cannot open file \"%1\". The path is longer than the %2 characters "
                                            "the catalogue keeps for a picture's file name.")
                                 .arg(path)
                                 .arg(kPictureReferenceWidth));
        return;
    }
    DAORecordset& images = Table(QStringLiteral("BookImage"));
    images.AddNew();
    images.SetCollect("BookID", bookId_);
    images.SetCollect("Index", index);
    if (code < kExternalPicture) {
        try {
            QByteArray bytes = ReadSourceFile(path, sourceFolder_, listings_);
            QBuffer stream(&bytes);
            // The buffer is opened read-write so that MakeThumbnail can put the thumbnail into it.
            // The full picture is saved to Image before that happens.
            stream.open(QIODevice::ReadWrite);
            TfrmMain::SaveStreamToBlob(stream, images, QStringLiteral("Image"));
            if (thumbnail == PictureThumbnail::Make) {
                MakeThumbnail(stream, code);
                TfrmMain::SaveStreamToBlob(stream, images, QStringLiteral("ImageThumbnail"));
            }
        } catch (...) {  // nothing that fails here may end the import
            if (errors == PictureErrors::Report)
                ShowPictureError(CurrentErrorMessage());
        }
    } else {
        images.SetCollect("ImageExternal", true);
        images.SetCollect("ImageFilename", path);
    }
    images.SetCollect("ImageType", code);
    images.Update();
}

void TImportRun::ShowPictureError(const QString& message) const
{
    ApplicationMessageBox(message, form_.windowTitle(), MB_OK | MB_ICONERROR);
}

void TImportRun::AddStoredPicture(const QByteArray& bytes, int code, int index)
{
    // Two buffers are used because MakeThumbnail puts the thumbnail into the stream it is given.
    // The thumbnail is made before AddNew, so a failure leaves no half-written row.
    QByteArray pictureBytes = bytes;
    QBuffer picture(&pictureBytes);
    picture.open(QIODevice::ReadWrite);
    QBuffer thumbnail;
    thumbnail.setData(bytes);
    thumbnail.open(QIODevice::ReadWrite);
    MakeThumbnail(thumbnail, code);

    DAORecordset& images = Table(QStringLiteral("BookImage"));
    images.AddNew();
    images.SetCollect("BookID", bookId_);
    images.SetCollect("Index", index);
    images.SetCollect("ImageType", code);
    TfrmMain::SaveStreamToBlob(picture, images, QStringLiteral("Image"));
    TfrmMain::SaveStreamToBlob(thumbnail, images, QStringLiteral("ImageThumbnail"));
    images.Update();
}

void TImportRun::MakeThumbnail(QBuffer& stream, int code)
{
    // One control serves every picture of the run, rather than a new window
    // object with its palette for every cover. Emptied first, it takes each
    // picture as a new control would.
    if (!picture_)
        picture_ = std::make_unique<TLumImage>();
    // Clearing the control first keeps the previous cover's picture and type from carrying over to
    // this one.
    picture_->ClearImage();
    picture_->SetImageType(TImageType(code));
    picture_->LoadImageFromStream(stream);
    picture_->MakeThumbnail(stream, 100, 150, true);
}
