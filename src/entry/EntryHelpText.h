// The help text of the entry form: its keys and the layout of import files.
#pragma once

#include <QStringList>

QStringList EntryHelpLines();
