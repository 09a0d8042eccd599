// Database files made from SQL text, as the sqlite3 tool makes them: the
// test catalogues (from the schema) and test sources in the engine's SQLite
// form (a table declared with Jet types and its rows), for the imports that
// read a database.
#pragma once

#include <QByteArray>
#include <QString>

// Runs the SQL statements into a new file at path (which must not exist yet);
// raises std::runtime_error with SQLite's message when that fails.
void MakeDatabaseFromSql(const QString& path, const QByteArray& sql);

// Runs the SQL statements on an existing file at path; raises
// std::runtime_error with SQLite's message when that fails.
void ExecuteSqlOnFile(const QString& path, const QByteArray& sql);
