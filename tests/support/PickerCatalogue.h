// A small catalogue described in memory (no database file) for the field
// pickers: tables with plain, grouped, invisible, context-hidden,
// record-table-only, custom-captioned and role fields.
//
//   Book "Books" (the record table):
//     Title; PublisherID "Publisher" [Publishing]; ISBN;
//     PublishDate "Date Published" [publishing]; Notes (not Visible);
//     LoanFlag "On Loan" (hidden in exfSort); RecordKey "Record Key"
//     (record table only); the role field Editor [People];
//     Comments "Remarks" (custom caption)
//   Person "People":
//     Name; Born [Dates]; Died [Dates] (not Visible);
//     BookCount "Book Count" (record table only); Alias "Also Known As"
//   Loan "Loans": Borrower
#pragma once

#include "framework/LumFieldTree.h"
#include "framework/TomeDB.h"

#include <QString>

#include <memory>

class PickerCatalogue {
public:
    PickerCatalogue();

    TTomeDatabase database{nullptr};
    TDBTable& book;
    TDBTable& person;
    TDBTable& loan;

    TDBField& Field(const QString& table, const QString& name) const;
    // Table items naming the tables, in this order.
    static std::unique_ptr<TFieldTreeTables> TableList(const QStringList& names);
};

// The tree below its top node in one line: tables as Caption{...}, groups as
// Caption(...), fields by their node text, siblings separated by ", ".
QString DumpFieldTree(const TLumFieldTree& tree);
