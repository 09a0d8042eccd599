// A small catalogue with rows for the explorer's tests: the catalogue-database
// object with its query and HTML helpers, the explorer unit started, and a
// template folder holding
//   Books.xsl  a list page of Book, ordered by Title
//   Book.xsl   a record page of Book
//   Plain.xsl  a record page of Book that keeps memo placeholders as they are
//
// Book (BookID, Title, Pages, Price with 2 decimals, PublisherID a lookup of
// Publisher, Notes):
//   1 War and Peace        1225 pages  12.50  Penguin
//   2 The War of the Worlds  192 pages   7.25  Faber
//   3 Peace Talks           350 pages  20.00  Penguin
//   4 Emma                  474 pages  (none) (none)
#pragma once

#include "foundation/TomeApp.h"
#include "framework/TomeDB.h"
#include "framework/TomeHelpers.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The catalogue-database object with the product's hooks answered by tests:
// which links are restricted, and a record of the validated links' criteria.
class ExplorerTestDatabase : public TTomeDatabase {
public:
    using TTomeDatabase::TTomeDatabase;

    bool IsLinkRestricted(const QString& openingTag, int code) override
    {
        restrictedAsked.emplace_back(openingTag, code);
        return Restrict ? Restrict(openingTag, code) : false;
    }

    std::function<bool(const QString& openingTag, int code)> Restrict;
    std::vector<std::pair<QString, int>> restrictedAsked;
    std::vector<std::pair<int, int>> adjusted;  // criteria count and validate flags

protected:
    void AdjustCriteria(TSearchCriteria& criteria, std::int32_t validateFlags) override;
};

class ExplorerCatalogue {
public:
    // extraSchema runs on the new catalogue file before it is opened.
    explicit ExplorerCatalogue(const QString& extraSchema = QString());
    ~ExplorerCatalogue();
    ExplorerCatalogue(const ExplorerCatalogue&) = delete;
    ExplorerCatalogue& operator=(const ExplorerCatalogue&) = delete;

    void Exec(const QString& sql);
    // A template file in the template folder with the given header lines.
    QString WriteTemplate(const QString& name, const QStringList& headerLines);
    TDBField& Field(const QString& table, const QString& name) const;

    QTemporaryDir dir;
    QString templateFolder;  // with a trailing separator
    TTomeApp app;
    std::unique_ptr<ExplorerTestDatabase> db;
    std::unique_ptr<TQueryHelper> query;
    std::unique_ptr<THtmlHelper> html;
};
