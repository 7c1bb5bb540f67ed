#include "workbook/CsvReader.h"

#include "workbook/WorkbookCells.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

// The bytes read at a time. Pieces are cut after a line feed, which is never
// part of a multibyte character in UTF-8 or GB18030, so each piece decodes
// on its own; a line longer than a piece is held until it ends.
constexpr qint64 CsvPieceBytes = 64 << 10;

// The RFC 4180 fields of CSV text given a piece at a time, into the cells.
class CsvFields {
public:
    explicit CsvFields(QString *error) : m_error(error) {}

    bool feed(QStringView text)
    {
        for (const QChar ch : text)
            if (!take(ch)) return false;
        return true;
    }

    // The end of the text; false when a quote is left open or a cell is refused.
    bool finish()
    {
        if (m_pendingQuote) {
            m_pendingQuote = false;
            m_quoted = false;
        }
        if (m_pendingQuotedCr) {
            m_pendingQuotedCr = false;
            m_field += u'\r';
        }
        if (m_quoted) {
            SetError(m_error, QStringLiteral("CSV 文件第 %1 行的引号没有闭合").arg(m_quoteLine));
            return false;
        }
        return (m_field.isEmpty() && m_column == 0) || endField();
    }

    SheetCells &cells() { return m_cells; }

private:
    bool endField()
    {
        const bool kept = m_cells.set(m_row, m_column, m_field, m_error);
        m_field.clear();
        m_wasQuoted = false;
        ++m_column;
        return kept;
    }

    bool endRow()
    {
        if (!endField()) return false;
        ++m_row;
        ++m_line;
        m_column = 0;
        return true;
    }

    bool take(QChar ch)
    {
        if (m_swallowLf) {  // after a CR that ended a row: a CRLF is one break
            m_swallowLf = false;
            if (ch == u'\n') return true;
        }
        if (m_pendingQuote) {  // a quote inside a quoted field: "" or its end
            m_pendingQuote = false;
            if (ch == u'"') {
                m_field += u'"';
                return true;
            }
            m_quoted = false;
        }
        if (m_pendingQuotedCr) {  // a CRLF inside a field is one line break
            m_pendingQuotedCr = false;
            if (ch != u'\n') m_field += u'\r';
        }
        if (m_quoted) {
            if (ch == u'"') {
                m_pendingQuote = true;
            } else if (ch == u'\r') {
                m_pendingQuotedCr = true;
            } else {
                if (ch == u'\n') ++m_line;
                m_field += ch;
            }
            return true;
        }
        if (ch == u'"' && m_field.isEmpty() && !m_wasQuoted) {
            m_quoted = m_wasQuoted = true;
            m_quoteLine = m_line;
        } else if (ch == u',') {
            return endField();
        } else if (ch == u'\r' || ch == u'\n') {
            m_swallowLf = ch == u'\r';
            return endRow();
        } else {
            m_field += ch;  // also a quote inside an unquoted field, as spreadsheets read it
        }
        return true;
    }

    QString *m_error;
    SheetCells m_cells;
    qint64 m_row = 0, m_column = 0, m_quoteLine = 0, m_line = 1;
    QString m_field;
    bool m_quoted = false;     // inside a quoted field
    bool m_wasQuoted = false;  // the current field began with a quote
    bool m_pendingQuote = false;
    bool m_pendingQuotedCr = false;
    bool m_swallowLf = false;
};

enum class CsvPass { Read, NotText, WrongEncoding, Failed };

// Reads the device from its start in `encoding` into `fields`.
CsvPass ReadInEncoding(QIODevice &device, QStringDecoder::Encoding encoding, const char *name, CsvFields &fields,
                       QString *error)
{
    if (!device.seek(0)) {
        SetError(error, QStringLiteral("无法读取文件：%1").arg(device.errorString()));
        return CsvPass::Failed;
    }
    QStringDecoder decoder = name ? QStringDecoder(name, QStringDecoder::Flag::Stateless)
                                  : QStringDecoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) return CsvPass::WrongEncoding;
    QByteArray pending;
    bool first = true;
    for (;;) {
        QByteArray piece(CsvPieceBytes, Qt::Uninitialized);
        const qint64 got = device.read(piece.data(), CsvPieceBytes);
        if (got < 0) {
            SetError(error, QStringLiteral("无法读取文件：%1").arg(device.errorString()));
            return CsvPass::Failed;
        }
        piece.resize(got);
        if (piece.contains('\0')) return CsvPass::NotText;
        pending += piece;
        if (first && pending.size() >= 3) {
            if (pending.startsWith("\xEF\xBB\xBF")) pending.remove(0, 3);
            first = false;
        }
        const bool atEnd = piece.isEmpty();
        const qsizetype cut = atEnd ? pending.size() : pending.lastIndexOf('\n') + 1;
        if (cut > 0) {
            const QString text = decoder.decode(QByteArrayView(pending).first(cut));
            if (decoder.hasError()) return CsvPass::WrongEncoding;
            pending.remove(0, cut);
            if (!fields.feed(text)) return CsvPass::Failed;
        }
        if (atEnd) break;
    }
    return fields.finish() ? CsvPass::Read : CsvPass::Failed;
}

} // namespace

std::optional<SheetText> ReadCsv(QIODevice &device, QString *error)
{
    // UTF-8 first; text that is not UTF-8 is read again as GB18030.
    std::optional<CsvFields> fields(std::in_place, error);
    CsvPass pass = ReadInEncoding(device, QStringDecoder::Utf8, nullptr, *fields, error);
    if (pass == CsvPass::WrongEncoding) {
        fields.emplace(error);
        pass = ReadInEncoding(device, QStringDecoder::Utf8, "GB18030", *fields, error);
    }
    switch (pass) {
    case CsvPass::Read:
        break;
    case CsvPass::NotText:
        SetError(error, QStringLiteral("文件不是 CSV 文本文件"));
        return std::nullopt;
    case CsvPass::WrongEncoding:
        SetError(error, QStringLiteral("CSV 文件的字符编码无法识别（应为 UTF-8）"));
        return std::nullopt;
    case CsvPass::Failed:
        return std::nullopt;
    }
    auto rows = fields->cells().rectangle(error);
    if (!rows) return std::nullopt;
    return SheetText{QString(), *rows};
}

std::optional<SheetText> ReadCsv(const QByteArray &data, QString *error)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ReadCsv(buffer, error);
}
