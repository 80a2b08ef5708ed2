/*
 * Looks for the token column before making a UUID of 36 characters.
 */
#include "sale_token.h"

#include "schema.h"

#include <QUuid>

QString NewSaleToken(DbConnection &connection)
{
    if (!hasSchemaPart(connection, SchemaPart::SaleTokens))
        return {};
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
