// The All My Books 2 database (".amb", an Access file) as the import reads it:
//
//   Books       one book per row, walked from first to last without an index
//   Bindings    BindName of a book's BindID (sought on "PrimaryKey")
//   Location    Name of a book's locationid (sought on "PrimaryKey")
//   Authors     the persons, linked to books by AuthorsLink (authors),
//               EditorsLink (editors) and TranslatorsLink (translators)
//   Subjects    the subjects, linked to books by SubjectsLink
//   Images      pictures by BookID; the first row with Cover True is the cover
//
// The file is opened through the import's engine, exclusively (All My Books
// itself must not hold it), for the length of one import; the recordsets are
// freed before the database on every way out.
//
// This unit holds the source and the rules that turn one source value into
// what a catalogue column receives; which value goes to which column is the
// import form's table (F_AllMyBooks).
#pragma once

#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class DAODatabase;
class DAODBEngine;
class DAORecordset;

// The tables of names that a book refers to by key.
enum class TAllMyBooksKeyed { Location, Bindings };

// The persons and subjects linked to a book.
enum class TAllMyBooksLink { Authors, Editors, Translators, Subjects };

class TAllMyBooksDatabase {
public:
    // Opens the file (the path as given) exclusively, and Books, Bindings and
    // Location as table-type recordsets. Raises EDAOError when the file or
    // one of the three tables cannot be opened.
    TAllMyBooksDatabase(DAODBEngine& engine, const QString& path);
    ~TAllMyBooksDatabase();
    TAllMyBooksDatabase(const TAllMyBooksDatabase&) = delete;
    TAllMyBooksDatabase& operator=(const TAllMyBooksDatabase&) = delete;

    // The Books recordset: EOF, MoveNext and the current book's columns.
    DAORecordset& Books() const { return *books_; }

    // The text of the name column of the row whose primary key equals key
    // (as read from Books); nullopt when no row has it (a Null key included).
    std::optional<QString> KeyedName(TAllMyBooksKeyed table, const Variant& key) const;

    // The Name of every row the book's link query yields: for each row of
    // the link table that holds the book, in the file's order, the named
    // rows (Authors or Subjects) it links to. A row whose Name is Null names
    // nobody and is left out; the book keeps its other persons and subjects.
    //
    // Each link table and its named table are read once, on first use, and
    // kept by book: a source whose link tables have no index on BookID costs
    // no more than one that has one.
    QStringList LinkedNames(TAllMyBooksLink link, int bookId) const;

    // The bytes of the book's first cover picture (the first Images row of
    // the book whose Cover is True); nullopt when it has none. Raises when
    // Images cannot be read (no such table or no BookID or Cover column); an
    // image value that cannot be read gives the bytes read so far. Where each
    // book's cover lies is found in one pass over Images, on first use.
    std::optional<QByteArray> CoverPicture(int bookId) const;

private:
    // The linked rows' Name values of one link table, by the book's ID.
    using TLinkedValues = QHash<std::int64_t, QList<Variant>>;
    const TLinkedValues& Linked(TAllMyBooksLink link) const;

    std::unique_ptr<DAODatabase> database_;
    std::unique_ptr<DAORecordset> books_;
    std::unique_ptr<DAORecordset> bindings_;
    std::unique_ptr<DAORecordset> location_;
    // Filled on first use.
    mutable std::map<TAllMyBooksLink, TLinkedValues> linked_;
    mutable std::unique_ptr<DAORecordset> images_;
    mutable QHash<std::int64_t, std::int32_t> coverPositions_;  // by the book's ID
};


// ISBN: when the text holds a ",", the longer of the two trimmed parts around
// the first one (the first on a tie); then the first 25 characters.
QString AllMyBooksIsbn(const QString& text);

// Rating: a text of digits (a share of 100 for five stars) becomes stars:
// the number divided by 20 to one decimal, a half rounded up, with a point
// whatever the locale and without a final ".0" (90 gives "4.5", 100 gives
// "5", 85 gives "4.3", 0 gives "0"). Any other text stays as it is.
QString AllMyBooksRating(const QString& text);

// The date an entry was added as stored date text "yyyymmdd"; nullopt for Null.
std::optional<QString> AllMyBooksRegistered(const Variant& added);
