#pragma once

#include <QByteArray>

// The two requests of the ODBC installer the program makes (ODBC_ADD_DSN, ODBC_REMOVE_DSN).
enum class OdbcRequest { AddDataSource = 1, RemoveDataSource = 3 };

// Hands an attribute block to the driver's set-up routine (SQLConfigDataSource) and says whether
// the installer reported success. A driver registered without a set-up routine (the SQLite ODBC
// driver on Linux has none) gets the same request done through the installer's profile
// functions, among the user data sources, as its routine would have done it.
bool OdbcConfigDataSource(OdbcRequest request, const QByteArray &driver, const QByteArray &block);

// Whether the driver manager knows a driver of that name (a section with its library in odbcinst.ini).
bool OdbcDriverInstalled(const QByteArray &driver);
