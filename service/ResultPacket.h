// Turns the rows of an executed query into a data packet: the statement's
// column names, a type per column and a size for text columns.
#pragma once

#include <QVariant>

class QSqlQuery;

// Reads every remaining row of `query` (executed, positioned before the first
// row). `rowCount` receives the number of rows.
QVariant ResultPacketFromQuery(QSqlQuery &query, int *rowCount = nullptr);
