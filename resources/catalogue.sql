-- Schema of an empty Volarix catalogue, as the database engine reads it.
-- Make an empty catalogue with:
--     sqlite3 -bail ~/MyBooks.mdb < resources/catalogue.sql
--
-- Every table has an AutoNumber ID column named after it, and every ID column
-- (own or link) has an index named like it, as the catalogue looks rows up by
-- their IDs. No index is unique besides the primary keys: the catalogue
-- accepts duplicate values, links and ISBNs.
--
-- A text column is as wide as the widest cut any import applies to it, so a
-- value written uncut that is longer fails. Where a value is only ever written
-- uncut, the column takes Jet's widest text, 255.

BEGIN;

-- Lookup tables: the key column holds the value (150 characters in Person, 50
-- elsewhere), SortBy its sort key, two characters wider for the ", " that the
-- sort rules insert. The role tables identify each role by a braced GUID.

CREATE TABLE AcquiredFrom (
    AcquiredFromID INTEGER PRIMARY KEY AUTOINCREMENT,
    AcquiredFrom TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "AcquiredFrom.AcquiredFromID" ON AcquiredFrom (AcquiredFromID);
CREATE INDEX "AcquiredFrom.AcquiredFrom" ON AcquiredFrom (AcquiredFrom);

CREATE TABLE AuthorRole (
    AuthorRoleID INTEGER PRIMARY KEY AUTOINCREMENT,
    AuthorRole TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE,
    FIELD_GUID TEXT(38) COLLATE NOCASE
);
CREATE INDEX "AuthorRole.AuthorRoleID" ON AuthorRole (AuthorRoleID);
CREATE INDEX "AuthorRole.AuthorRole" ON AuthorRole (AuthorRole);

CREATE TABLE Binding (
    BindingID INTEGER PRIMARY KEY AUTOINCREMENT,
    Binding TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Binding.BindingID" ON Binding (BindingID);
CREATE INDEX "Binding.Binding" ON Binding (Binding);

CREATE TABLE BookCustom05 (
    BookCustom05ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookCustom05 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "BookCustom05.BookCustom05ID" ON BookCustom05 (BookCustom05ID);
CREATE INDEX "BookCustom05.BookCustom05" ON BookCustom05 (BookCustom05);

CREATE TABLE BookCustom06 (
    BookCustom06ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookCustom06 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "BookCustom06.BookCustom06ID" ON BookCustom06 (BookCustom06ID);
CREATE INDEX "BookCustom06.BookCustom06" ON BookCustom06 (BookCustom06);

CREATE TABLE BookCustom07 (
    BookCustom07ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookCustom07 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "BookCustom07.BookCustom07ID" ON BookCustom07 (BookCustom07ID);
CREATE INDEX "BookCustom07.BookCustom07" ON BookCustom07 (BookCustom07);

CREATE TABLE BookCustom08 (
    BookCustom08ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookCustom08 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "BookCustom08.BookCustom08ID" ON BookCustom08 (BookCustom08ID);
CREATE INDEX "BookCustom08.BookCustom08" ON BookCustom08 (BookCustom08);

CREATE TABLE BookType (
    BookTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookType TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "BookType.BookTypeID" ON BookType (BookTypeID);
CREATE INDEX "BookType.BookType" ON BookType (BookType);

CREATE TABLE Borrower (
    BorrowerID INTEGER PRIMARY KEY AUTOINCREMENT,
    Borrower TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Borrower.BorrowerID" ON Borrower (BorrowerID);
CREATE INDEX "Borrower.Borrower" ON Borrower (Borrower);

CREATE TABLE Category (
    CategoryID INTEGER PRIMARY KEY AUTOINCREMENT,
    Category TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Category.CategoryID" ON Category (CategoryID);
CREATE INDEX "Category.Category" ON Category (Category);

CREATE TABLE Condition (
    ConditionID INTEGER PRIMARY KEY AUTOINCREMENT,
    Condition TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Condition.ConditionID" ON Condition (ConditionID);
CREATE INDEX "Condition.Condition" ON Condition (Condition);

CREATE TABLE ContentsCustom04 (
    ContentsCustom04ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContentsCustom04 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "ContentsCustom04.ContentsCustom04ID" ON ContentsCustom04 (ContentsCustom04ID);
CREATE INDEX "ContentsCustom04.ContentsCustom04" ON ContentsCustom04 (ContentsCustom04);

CREATE TABLE ContentsCustom05 (
    ContentsCustom05ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContentsCustom05 TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "ContentsCustom05.ContentsCustom05ID" ON ContentsCustom05 (ContentsCustom05ID);
CREATE INDEX "ContentsCustom05.ContentsCustom05" ON ContentsCustom05 (ContentsCustom05);

CREATE TABLE Country (
    CountryID INTEGER PRIMARY KEY AUTOINCREMENT,
    Country TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Country.CountryID" ON Country (CountryID);
CREATE INDEX "Country.Country" ON Country (Country);

CREATE TABLE CreditRole (
    CreditRoleID INTEGER PRIMARY KEY AUTOINCREMENT,
    CreditRole TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE,
    FIELD_GUID TEXT(38) COLLATE NOCASE
);
CREATE INDEX "CreditRole.CreditRoleID" ON CreditRole (CreditRoleID);
CREATE INDEX "CreditRole.CreditRole" ON CreditRole (CreditRole);

CREATE TABLE DustjacketCondition (
    DustjacketConditionID INTEGER PRIMARY KEY AUTOINCREMENT,
    DustjacketCondition TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "DustjacketCondition.DustjacketConditionID" ON DustjacketCondition (DustjacketConditionID);
CREATE INDEX "DustjacketCondition.DustjacketCondition" ON DustjacketCondition (DustjacketCondition);

CREATE TABLE Edition (
    EditionID INTEGER PRIMARY KEY AUTOINCREMENT,
    Edition TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Edition.EditionID" ON Edition (EditionID);
CREATE INDEX "Edition.Edition" ON Edition (Edition);

CREATE TABLE Genre (
    GenreID INTEGER PRIMARY KEY AUTOINCREMENT,
    Genre TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Genre.GenreID" ON Genre (GenreID);
CREATE INDEX "Genre.Genre" ON Genre (Genre);

CREATE TABLE Keyword (
    KeywordID INTEGER PRIMARY KEY AUTOINCREMENT,
    Keyword TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Keyword.KeywordID" ON Keyword (KeywordID);
CREATE INDEX "Keyword.Keyword" ON Keyword (Keyword);

CREATE TABLE Language (
    LanguageID INTEGER PRIMARY KEY AUTOINCREMENT,
    Language TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Language.LanguageID" ON Language (LanguageID);
CREATE INDEX "Language.Language" ON Language (Language);

CREATE TABLE Location (
    LocationID INTEGER PRIMARY KEY AUTOINCREMENT,
    Location TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Location.LocationID" ON Location (LocationID);
CREATE INDEX "Location.Location" ON Location (Location);

CREATE TABLE Owner (
    OwnerID INTEGER PRIMARY KEY AUTOINCREMENT,
    Owner TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Owner.OwnerID" ON Owner (OwnerID);
CREATE INDEX "Owner.Owner" ON Owner (Owner);

CREATE TABLE Person (
    PersonID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(150) COLLATE NOCASE,
    SortBy TEXT(152) COLLATE NOCASE
);
CREATE INDEX "Person.PersonID" ON Person (PersonID);
CREATE INDEX "Person.Name" ON Person (Name);

CREATE TABLE PersonalRating (
    PersonalRatingID INTEGER PRIMARY KEY AUTOINCREMENT,
    PersonalRating TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "PersonalRating.PersonalRatingID" ON PersonalRating (PersonalRatingID);
CREATE INDEX "PersonalRating.PersonalRating" ON PersonalRating (PersonalRating);

CREATE TABLE PrintedBy (
    PrintedByID INTEGER PRIMARY KEY AUTOINCREMENT,
    PrintedBy TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "PrintedBy.PrintedByID" ON PrintedBy (PrintedByID);
CREATE INDEX "PrintedBy.PrintedBy" ON PrintedBy (PrintedBy);

CREATE TABLE Printing (
    PrintingID INTEGER PRIMARY KEY AUTOINCREMENT,
    Printing TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Printing.PrintingID" ON Printing (PrintingID);
CREATE INDEX "Printing.Printing" ON Printing (Printing);

CREATE TABLE PublicationPlace (
    PublicationPlaceID INTEGER PRIMARY KEY AUTOINCREMENT,
    PublicationPlace TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "PublicationPlace.PublicationPlaceID" ON PublicationPlace (PublicationPlaceID);
CREATE INDEX "PublicationPlace.PublicationPlace" ON PublicationPlace (PublicationPlace);

CREATE TABLE Publisher (
    PublisherID INTEGER PRIMARY KEY AUTOINCREMENT,
    Publisher TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Publisher.PublisherID" ON Publisher (PublisherID);
CREATE INDEX "Publisher.Publisher" ON Publisher (Publisher);

CREATE TABLE Series (
    SeriesID INTEGER PRIMARY KEY AUTOINCREMENT,
    Series TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Series.SeriesID" ON Series (SeriesID);
CREATE INDEX "Series.Series" ON Series (Series);

CREATE TABLE Status (
    StatusID INTEGER PRIMARY KEY AUTOINCREMENT,
    Status TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "Status.StatusID" ON Status (StatusID);
CREATE INDEX "Status.Status" ON Status (Status);

CREATE TABLE SubCategory (
    SubCategoryID INTEGER PRIMARY KEY AUTOINCREMENT,
    SubCategory TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "SubCategory.SubCategoryID" ON SubCategory (SubCategoryID);
CREATE INDEX "SubCategory.SubCategory" ON SubCategory (SubCategory);

CREATE TABLE TblCurrency (
    TblCurrencyID INTEGER PRIMARY KEY AUTOINCREMENT,
    Currency TEXT(50) COLLATE NOCASE,
    SortBy TEXT(52) COLLATE NOCASE
);
CREATE INDEX "TblCurrency.TblCurrencyID" ON TblCurrency (TblCurrencyID);
CREATE INDEX "TblCurrency.Currency" ON TblCurrency (Currency);
-- Long texts are stored as bytes in Notes, Synopsis and Reviews; their
-- _PlainText twins are memo columns because the texts written there are uncut
-- and often longer than a text column can hold. Memo columns are declared
-- LONGTEXT, Jet's other name for a memo: SQLite would give a column declared
-- MEMO numeric affinity and store the text "007" as the number 7.
CREATE TABLE Book (
    BookID INTEGER PRIMARY KEY AUTOINCREMENT,
    LastModified DATETIME,
    Title TEXT(253) COLLATE NOCASE,
    TitleSort TEXT(255) COLLATE NOCASE,
    Subtitle TEXT(255) COLLATE NOCASE,
    OriginalTitle TEXT(150) COLLATE NOCASE,
    OriginalSubtitle TEXT(255) COLLATE NOCASE,
    AuthorSort TEXT(100) COLLATE NOCASE,
    ISBN TEXT(25) COLLATE NOCASE,
    LCCN TEXT(25) COLLATE NOCASE,
    Dewey TEXT(25) COLLATE NOCASE,
    ReferenceNo TEXT(25) COLLATE NOCASE,
    -- Dates as text "yyyymmdd", shorter for partial dates.
    PublishDate TEXT(8) COLLATE NOCASE,
    Registered TEXT(8) COLLATE NOCASE,
    DateAcquired TEXT(8) COLLATE NOCASE,
    LastRead TEXT(8) COLLATE NOCASE,
    OriginalCopyright TEXT(8) COLLATE NOCASE,
    CopyrightDate TEXT(8) COLLATE NOCASE,
    Pages LONG,
    ReleaseNo LONG,
    Dim_Width LONG,
    Dim_Height LONG,
    NumberOfSections LONG,
    -- A read count comes from the source as any whole number.
    ReadCount LONG,
    MediaCount LONG,
    Price DOUBLE,
    Value DOUBLE,
    SellingPrice DOUBLE,
    CoverPrice DOUBLE,
    Notes LONGBINARY,
    Synopsis LONGBINARY,
    Reviews LONGBINARY,
    Notes_PlainText LONGTEXT COLLATE NOCASE,
    Synopsis_PlainText LONGTEXT COLLATE NOCASE,
    Reviews_PlainText LONGTEXT COLLATE NOCASE,
    PublisherID LONG,
    OriginalPublisherID LONG,
    BindingID LONG,
    SeriesID LONG,
    LocationID LONG,
    ConditionID LONG,
    DustjacketConditionID LONG,
    PersonalRatingID LONG,
    AcquiredFromID LONG,
    EditionID LONG,
    PrintingID LONG,
    PrintedByID LONG,
    StatusID LONG,
    OwnerID LONG,
    CountryID LONG,
    OriginalCountryID LONG,
    LanguageID LONG,
    OriginalLanguageID LONG,
    TypeID LONG,
    CategoryID LONG,
    SubCategoryID LONG,
    PublicationPlaceID LONG,
    PrimaryGenreID LONG,
    CoverPrice_CurrencyID LONG
);
CREATE INDEX "Book.BookID" ON Book (BookID);
CREATE INDEX "Book.ISBN" ON Book (ISBN);
CREATE INDEX "Book.PublisherID" ON Book (PublisherID);
CREATE INDEX "Book.OriginalPublisherID" ON Book (OriginalPublisherID);
CREATE INDEX "Book.BindingID" ON Book (BindingID);
CREATE INDEX "Book.SeriesID" ON Book (SeriesID);
CREATE INDEX "Book.LocationID" ON Book (LocationID);
CREATE INDEX "Book.ConditionID" ON Book (ConditionID);
CREATE INDEX "Book.DustjacketConditionID" ON Book (DustjacketConditionID);
CREATE INDEX "Book.PersonalRatingID" ON Book (PersonalRatingID);
CREATE INDEX "Book.AcquiredFromID" ON Book (AcquiredFromID);
CREATE INDEX "Book.EditionID" ON Book (EditionID);
CREATE INDEX "Book.PrintingID" ON Book (PrintingID);
CREATE INDEX "Book.PrintedByID" ON Book (PrintedByID);
CREATE INDEX "Book.StatusID" ON Book (StatusID);
CREATE INDEX "Book.OwnerID" ON Book (OwnerID);
CREATE INDEX "Book.CountryID" ON Book (CountryID);
CREATE INDEX "Book.OriginalCountryID" ON Book (OriginalCountryID);
CREATE INDEX "Book.LanguageID" ON Book (LanguageID);
CREATE INDEX "Book.OriginalLanguageID" ON Book (OriginalLanguageID);
CREATE INDEX "Book.TypeID" ON Book (TypeID);
CREATE INDEX "Book.CategoryID" ON Book (CategoryID);
CREATE INDEX "Book.SubCategoryID" ON Book (SubCategoryID);
CREATE INDEX "Book.PublicationPlaceID" ON Book (PublicationPlaceID);
CREATE INDEX "Book.PrimaryGenreID" ON Book (PrimaryGenreID);
CREATE INDEX "Book.CoverPrice_CurrencyID" ON Book (CoverPrice_CurrencyID);

CREATE TABLE BookCustom (
    BookCustomID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    Custom01 TEXT(150) COLLATE NOCASE,
    Custom02 TEXT(150) COLLATE NOCASE,
    Custom03 TEXT(150) COLLATE NOCASE,
    Custom04 TEXT(150) COLLATE NOCASE,
    Custom05ID LONG,
    Custom06ID LONG,
    Custom07ID LONG,
    Custom08ID LONG,
    -- Jet's Yes/No columns never hold Null: one never written reads False.
    Custom11 BIT NOT NULL DEFAULT 0,
    Custom12 BIT NOT NULL DEFAULT 0
);
CREATE INDEX "BookCustom.BookCustomID" ON BookCustom (BookCustomID);
CREATE INDEX "BookCustom.BookID" ON BookCustom (BookID);
CREATE INDEX "BookCustom.Custom05ID" ON BookCustom (Custom05ID);
CREATE INDEX "BookCustom.Custom06ID" ON BookCustom (Custom06ID);
CREATE INDEX "BookCustom.Custom07ID" ON BookCustom (Custom07ID);
CREATE INDEX "BookCustom.Custom08ID" ON BookCustom (Custom08ID);

-- Link tables carry an AutoNumber of their own rather than a key over their
-- link columns: a book may link the same value twice (an empty value links -1).
CREATE TABLE AuthorBookLink (
    AuthorBookLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    PersonID LONG,
    RoleID LONG
);
CREATE INDEX "AuthorBookLink.AuthorBookLinkID" ON AuthorBookLink (AuthorBookLinkID);
CREATE INDEX "AuthorBookLink.BookID" ON AuthorBookLink (BookID);
CREATE INDEX "AuthorBookLink.PersonID" ON AuthorBookLink (PersonID);
CREATE INDEX "AuthorBookLink.RoleID" ON AuthorBookLink (RoleID);

CREATE TABLE CreditBookLink (
    CreditBookLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    PersonID LONG,
    RoleID LONG
);
CREATE INDEX "CreditBookLink.CreditBookLinkID" ON CreditBookLink (CreditBookLinkID);
CREATE INDEX "CreditBookLink.BookID" ON CreditBookLink (BookID);
CREATE INDEX "CreditBookLink.PersonID" ON CreditBookLink (PersonID);
CREATE INDEX "CreditBookLink.RoleID" ON CreditBookLink (RoleID);

CREATE TABLE GenreLink (
    GenreLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    GenreID LONG
);
CREATE INDEX "GenreLink.GenreLinkID" ON GenreLink (GenreLinkID);
CREATE INDEX "GenreLink.BookID" ON GenreLink (BookID);
CREATE INDEX "GenreLink.GenreID" ON GenreLink (GenreID);

CREATE TABLE KeywordBookLink (
    KeywordBookLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    KeywordID LONG
);
CREATE INDEX "KeywordBookLink.KeywordBookLinkID" ON KeywordBookLink (KeywordBookLinkID);
CREATE INDEX "KeywordBookLink.BookID" ON KeywordBookLink (BookID);
CREATE INDEX "KeywordBookLink.KeywordID" ON KeywordBookLink (KeywordID);

CREATE TABLE AuthorContentsLink (
    AuthorContentsLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContentsID LONG,
    PersonID LONG
);
CREATE INDEX "AuthorContentsLink.AuthorContentsLinkID" ON AuthorContentsLink (AuthorContentsLinkID);
CREATE INDEX "AuthorContentsLink.ContentsID" ON AuthorContentsLink (ContentsID);
CREATE INDEX "AuthorContentsLink.PersonID" ON AuthorContentsLink (PersonID);

CREATE TABLE CreditContentsLink (
    CreditContentsLinkID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContentsID LONG,
    PersonID LONG,
    RoleID LONG
);
CREATE INDEX "CreditContentsLink.CreditContentsLinkID" ON CreditContentsLink (CreditContentsLinkID);
CREATE INDEX "CreditContentsLink.ContentsID" ON CreditContentsLink (ContentsID);
CREATE INDEX "CreditContentsLink.PersonID" ON CreditContentsLink (PersonID);
CREATE INDEX "CreditContentsLink.RoleID" ON CreditContentsLink (RoleID);

-- ImageType: 0 bitmap, 1 GIF, 2 JPEG, 3 PNG, 99 a file outside the catalogue.
CREATE TABLE BookImage (
    BookImageID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    "Index" BYTE,
    ImageType BYTE,
    ImageExternal BIT NOT NULL DEFAULT 0,
    ImageFilename TEXT(255) COLLATE NOCASE,
    Image LONGBINARY,
    ImageThumbnail LONGBINARY
);
CREATE INDEX "BookImage.BookImageID" ON BookImage (BookImageID);
CREATE INDEX "BookImage.BookID" ON BookImage (BookID);

CREATE TABLE WebLinks (
    WebLinksID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    URL TEXT(255) COLLATE NOCASE,
    Title TEXT(255) COLLATE NOCASE
);
CREATE INDEX "WebLinks.WebLinksID" ON WebLinks (WebLinksID);
CREATE INDEX "WebLinks.BookID" ON WebLinks (BookID);

CREATE TABLE FileLinks (
    FileLinksID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    Filename TEXT(255) COLLATE NOCASE,
    Title TEXT(255) COLLATE NOCASE
);
CREATE INDEX "FileLinks.FileLinksID" ON FileLinks (FileLinksID);
CREATE INDEX "FileLinks.BookID" ON FileLinks (BookID);

CREATE TABLE ReadHistory (
    ReadHistoryID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    Date TEXT(8) COLLATE NOCASE
);
CREATE INDEX "ReadHistory.ReadHistoryID" ON ReadHistory (ReadHistoryID);
CREATE INDEX "ReadHistory.BookID" ON ReadHistory (BookID);

-- Title copies the book's Title as stored (up to 253 characters).
CREATE TABLE Media (
    MediaID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    Title TEXT(255) COLLATE NOCASE
);
CREATE INDEX "Media.MediaID" ON Media (MediaID);
CREATE INDEX "Media.BookID" ON Media (BookID);

-- The sections of a book, numbered from 1 in Index.
CREATE TABLE Contents (
    ContentsID INTEGER PRIMARY KEY AUTOINCREMENT,
    BookID LONG,
    "Index" SHORT,
    Title TEXT(253) COLLATE NOCASE,
    Subtitle TEXT(255) COLLATE NOCASE,
    TitleSort TEXT(255) COLLATE NOCASE,
    AuthorSort TEXT(100) COLLATE NOCASE,
    PageStart TEXT(15) COLLATE NOCASE,
    LastModified DATETIME
);
CREATE INDEX "Contents.ContentsID" ON Contents (ContentsID);
CREATE INDEX "Contents.BookID" ON Contents (BookID);

CREATE TABLE ContentsCustom (
    ContentsCustomID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContentsID LONG,
    Custom04ID LONG,
    Custom05ID LONG
);
CREATE INDEX "ContentsCustom.ContentsCustomID" ON ContentsCustom (ContentsCustomID);
CREATE INDEX "ContentsCustom.ContentsID" ON ContentsCustom (ContentsID);
CREATE INDEX "ContentsCustom.Custom04ID" ON ContentsCustom (Custom04ID);
CREATE INDEX "ContentsCustom.Custom05ID" ON ContentsCustom (Custom05ID);

COMMIT;
