#pragma once

#include <QString>
#include <QStringList>

namespace platdoc {

// The statements of an SQL script, each without its closing ";": a statement ends where a line
// ends with ";" outside a dollar-quoted body ($$ ... $$, $tag$ ... $tag$), so PostgreSQL
// functions and DO blocks stay whole. Lines starting with "--" outside a body are dropped. The
// scripts carry no ";" at a line's end inside a quoted literal.
QStringList SqlScriptStatements(const QString& script);

// The statements of a script file; an unreadable file raises Exception naming it.
QStringList SqlScriptFileStatements(const QString& path);

}  // namespace platdoc
