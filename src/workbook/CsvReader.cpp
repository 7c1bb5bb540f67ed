#include "workbook/CsvReader.h"

#include "workbook/WorkbookCells.h"

#include <QStringDecoder>

namespace {

std::optional<QString> DecodeText(QByteArray data, QString *error)
{
    if (data.contains('\0')) {
        SetError(error, QStringLiteral("文件不是 CSV 文本文件"));
        return std::nullopt;
    }
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (gb.isValid()) {
        text = gb.decode(data);
        if (!gb.hasError()) return text;
    }
    SetError(error, QStringLiteral("CSV 文件的字符编码无法识别（应为 UTF-8）"));
    return std::nullopt;
}

} // namespace

std::optional<SheetText> ReadCsv(const QByteArray &data, QString *error)
{
    const auto decoded = DecodeText(data, error);
    if (!decoded) return std::nullopt;
    const QString &text = *decoded;

    SheetCells cells;
    qint64 row = 0, column = 0, quoteLine = 0, line = 1;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field began with a quote
    const auto endField = [&] {
        const bool kept = cells.set(row, column, field, error);
        field.clear();
        wasQuoted = false;
        ++column;
        return kept;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                continue;  // a CRLF inside a field is one line break
            } else {
                if (ch == u'\n') ++line;
                field += ch;
            }
        } else if (ch == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = line;
        } else if (ch == u',') {
            if (!endField()) return std::nullopt;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (!endField()) return std::nullopt;
            ++row;
            ++line;
            column = 0;
        } else {
            field += ch;  // also a quote inside an unquoted field, as spreadsheets read it
        }
    }
    if (quoted) {
        SetError(error, QStringLiteral("CSV 文件第 %1 行的引号没有闭合").arg(quoteLine));
        return std::nullopt;
    }
    if ((!field.isEmpty() || column > 0) && !endField()) return std::nullopt;
    auto rows = cells.rectangle(error);
    if (!rows) return std::nullopt;
    return SheetText{QString(), *rows};
}
