// The translator from Jet's SQL dialect to SQLite's: one small unit of the engine.
//
// It knows: bracketed names ([My Table]) and Jet's '!' separator; #...# date
// literals (US m/d/yyyy or ISO, with or without a time); double-quoted text
// literals; '&' and '+' next to a text literal as concatenation; True/False/
// Yes/No; Mod; IIf; DISTINCTROW; TOP n; nested parenthesised joins; a table
// named both in the comma list and in a join of the same FROM (one table, as
// Jet reads it); the Jet functions the system's SQL uses (Len, Left, Right,
// Mid, UCase, LCase, Trim, LTrim, RTrim, Nz, InStr, Val, CStr, CLng, CInt,
// CDbl, Year, Month, Day, Now, Date, IsNull, Format, IIf, Abs and the
// aggregates Count, Sum, Avg, Min, Max). LIKE keeps its text: the engine's
// like() is Jet's (* ? # [..]). Text literals carry COLLATE NOCASE, so that
// '=' between texts ignores case as Jet's does. UPDATE and INSERT ... VALUES
// wrap each value in JET_CHECK, which applies Jet's width, kind and range
// checks. Anything else (TRANSFORM, PARAMETERS, SELECT ... INTO, '\', ...)
// fails with a clear error naming the construct.
#pragma once

#include <QString>
#include <QStringList>

namespace jet::detail {

struct Schema;

struct Translation {
    enum Kind { Select, Update, Insert, Delete } kind = Select;
    QString sql;
    QStringList names;  // every name the statement mentions (tables to load from an Access source)
};

// Raises JetException (3075 / 3131 / 3251) for what it cannot translate.
Translation translateJetSql(const QString& jetSql, const Schema& schema);

}  // namespace jet::detail
