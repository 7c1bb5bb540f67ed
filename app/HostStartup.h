// What the host and the screenshot tour (goodsback-tour) both do before their
// main window opens: name the application and open the start's database.
#pragma once

#include "ConnectionSettings.h"
#include "HostOptions.h"
#include "HostSession.h"

#include <QString>

class QTranslator;

// The application's names (its settings and the module's INI file are found
// by them), version and window icon.
void NameHostApplication();

// Installs Qt's own Chinese translation (qtbase_zh_CN from Qt's translations
// folder) in the application, so that the standard buttons and dialogs Qt
// draws (OK/Cancel, the file and page setup dialogs) speak the program's
// language. Returns the installed translator (owned by the application), or
// nullptr with *error when the translation is not installed.
QTranslator *InstallQtChineseTranslation(QString *error);

// Prints "goodsback: MESSAGE" to standard error.
void WarnWithMessage(const QString &message);

// Prints "goodsback: MESSAGE" to standard error; returns the exit code 1.
int FailWithMessage(const QString &message);

// Opens in `session` the database the start chooses: --database or --demo,
// else the one chosen last, else the demo. False with *error when a database
// of the command line does not open. A remembered one that does not open
// leaves the session closed and returns true with *error saying why.
bool OpenStartupDatabase(const HostOptions &options, HostSession &session, StartupDatabase *start, QString *error);
