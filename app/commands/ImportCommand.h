// `goodsback import`: the entry form's workbook import without the form. The
// sheet is checked against one page as the form checks it, the refused rows
// are listed (and written to an errors file), and with --save the rows are
// saved as one settings bill, as the form saves them.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "import", ...).
// Returns the exit code: 0 done, 1 rows refused, conflicts found or the
// import refused (not the head office, an unknown centre, a sheet that does
// not fit the page), 2 a bad command line or a failure of the data service.
int RunImportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
