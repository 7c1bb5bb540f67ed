// Read-only access to the parts of a ZIP package (.xlsx, .ods) held in memory.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

struct zip;
struct zip_file;

// A part of a package read as it is decompressed, a piece at a time, so that
// a large part is never held whole. Reading fails (returns -1) when the part
// is damaged or grows past the part limit, whatever its size claims;
// problem() then says which.
class WorkbookPartStream : public QIODevice {
public:
    WorkbookPartStream(zip_file *file, QString part, qint64 limit);
    ~WorkbookPartStream() override;
    bool isSequential() const override { return true; }
    // Why reading stopped early; empty when it did not.
    QString problem() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file *m_file;
    QString m_part;
    qint64 m_limit;
    qint64 m_total = 0;
    bool m_damaged = false;
    bool m_tooLarge = false;
};

class WorkbookZip {
public:
    WorkbookZip() = default;
    ~WorkbookZip();
    WorkbookZip(const WorkbookZip &) = delete;
    WorkbookZip &operator=(const WorkbookZip &) = delete;

    // Opens the package in `data`, which must outlive this object.
    bool open(const QByteArray &data, QString *error);
    // Whether the package has a part of that name (exact, or differing in case
    // or in the slash direction, which some writers get wrong).
    bool contains(const QString &name) const;
    // The bytes of a part; nothing (and a message) when it is missing,
    // encrypted, damaged or too large to be a sheet.
    std::optional<QByteArray> read(const QString &name, QString *error) const;
    // The part as a stream (see WorkbookPartStream); nothing (and a message)
    // as for read().
    std::unique_ptr<WorkbookPartStream> openPart(const QString &name, QString *error) const;

private:
    qint64 find(const QString &name) const;
    // The part's index and declared size, checked; -1 (and a message) when it cannot be read.
    qint64 checkedIndex(const QString &name, quint64 *size, QString *error) const;
    zip *m_zip = nullptr;
};
