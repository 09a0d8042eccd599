/*
 * Builds the in-memory catalogue described in the header and dumps a field tree as one line of
 * text. The constructor adds the tables first, so the book, person and loan references bind to
 * them. Fields are added afterwards, and Field looks them up by key.
 */
#include "support/PickerCatalogue.h"

namespace {

TDBTable& addTable(TTomeDatabase& database, const QString& name, const QString& caption)
{
    // Name, TableName and DefaultCaption all take the name. Only CustomCaption carries the
    // caption.
    TDBTable& table = database.Tables.Add();
    table.SetName(name);
    table.TableName = name;
    table.DefaultCaption = name;
    table.CustomCaption = caption;
    return table;
}

TDBField& addField(TDBTable& table, const QString& name, const QString& caption, const QString& group = QString())
{
    // Group defaults to empty, which puts the field in no group.
    TDBField& field = table.AddField<TDBField>(name);
    field.DefaultCaption = caption;
    field.Group = group;
    return field;
}

QString dumpNode(const QTreeWidgetItem* node)
{
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << dumpNode(node->child(i));
    // A table node with field "Title" and group "Dates" holding "Born" dumps as "Books{Title,
    // Dates(Born)}". A table without children dumps as "Books{}".
    switch (TLumFieldTree::NodeImage(node)) {
    case TLumFieldTree::imgTable:
        return node->text(0) + "{" + children.join(", ") + "}";
    case TLumFieldTree::imgGroup:
        return node->text(0) + "(" + children.join(", ") + ")";
    default:
        return node->text(0);
    }
}

}  // namespace

PickerCatalogue::PickerCatalogue()
    : book(addTable(database, "Book", "Books")),
      person(addTable(database, "Person", "People")),
      loan(addTable(database, "Loan", "Loans"))
{
    // Book is set as the record table, so RecordTableOnly fields apply to Book.
    database.RecordTableName = "Book";

    addField(book, "Title", "Title");
    addField(book, "PublisherID", "Publisher", "Publishing");
    addField(book, "ISBN", "ISBN");
    // "publishing" differs from the "Publishing" group above only by case.
    addField(book, "PublishDate", "Date Published", "publishing");
    addField(book, "Notes", "Notes").Visible = false;
    // The mask sets only the exfSort bit, so the field is hidden in that one context.
    addField(book, "LoanFlag", "On Loan").HiddenIn = 1u << exfSort;
    addField(book, "RecordKey", "Record Key").RecordTableOnly = true;
    // The role field is added under this key as written, with caption, group and RoleValue set
    // below.
    auto& editor = book.AddField<TDBFieldLookupRole>("_AUTHOR_{33333333-3333-3333-3333-333333333333}_Editor");
    editor.DefaultCaption = "Editor";
    editor.Group = "People";
    editor.RoleValue = "Editor";
    // CustomCaption "Remarks" is set on top of the default caption "Comments".
    addField(book, "Comments", "Comments").CustomCaption = "Remarks";

    addField(person, "Name", "Name");
    addField(person, "Born", "Born", "Dates");
    addField(person, "Died", "Died", "Dates").Visible = false;
    addField(person, "BookCount", "Book Count").RecordTableOnly = true;
    addField(person, "Alias", "Also Known As");

    addField(loan, "Borrower", "Borrower");
}

TDBField& PickerCatalogue::Field(const QString& table, const QString& name) const
{
    return database.TableByKey(Variant(table)).FieldByKey(Variant(name));
}

std::unique_ptr<TFieldTreeTables> PickerCatalogue::TableList(const QStringList& names)
{
    auto tables = std::make_unique<TFieldTreeTables>();
    // Items are added in the order of names.
    for (const QString& name : names)
        tables->Add(name);
    return tables;
}

QString DumpFieldTree(const TLumFieldTree& tree)
{
    QStringList tables;
    const QTreeWidgetItem* top = tree.TopNode();
    // A tree without a top node dumps as an empty string.
    for (int i = 0; top && i < top->childCount(); ++i)
        tables << dumpNode(top->child(i));
    return tables.join(" ");
}
