#pragma once

#include <QDate>
#include <QString>

// The clerk's date rules of a sale: only today, and not at all while the last recorded sale is
// dated after today (the clock was set back). The administrator is not bound by them.

// The refusal's text, or an empty one when a sale dated saleDate may go on.
QString SaleDateRefusal(const QDate &today, const QDate &lastSaleDate, const QDate &saleDate);

// The rules as the session stands (its mode and last sale date) for a sale dated saleDate: false
// after the refusal was shown in the standard message dialog (error icon, OK).
bool SaleDateAllowed(const QDate &saleDate);
