// What a command-line command left behind in a test: its exit code and the
// text it wrote to standard output and standard error, captured in process
// or read from the real program.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

struct CommandRun {
    int code = -1;
    QString out;
    QString err;

    // The standard output read as one JSON object (empty when it is not one).
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// Runs a command that writes to two text streams and returns what it wrote.
// The streams live in an inner scope, so all they hold has reached the run
// before it is returned.
template <typename Command>
CommandRun RunCaptured(Command command, const QStringList &arguments)
{
    CommandRun run;
    {
        QTextStream out(&run.out);
        QTextStream err(&run.err);
        run.code = command(arguments, out, err);
    }
    return run;
}
