#include "workbook/XlsxSheetScanner.h"

#include "workbook/WorkbookCells.h"

#include <cstring>
#include <string_view>

namespace {

using View = std::string_view;

// The local part of a qualified name ("x:c" -> "c").
View LocalName(View name)
{
    const size_t colon = name.find(':');
    return colon == View::npos ? name : name.substr(colon + 1);
}

bool IsNameChar(char c)
{
    return c != '>' && c != '/' && c != '=' && c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends UTF-8 text without references; ASCII, the common case, without
// a conversion buffer.
void AppendUtf8(const char *text, size_t length, QString &out)
{
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            out += QString::fromUtf8(text, qsizetype(length));
            return;
        }
    }
    out += QLatin1StringView(text, qsizetype(length));
}

// The code point of a character reference's digits ("#1234", "#x4E2D"); 0 when it is none.
char32_t CharacterReference(View ref)
{
    if (ref.size() < 2 || ref[0] != '#')
        return 0;
    const bool hex = ref[1] == 'x';
    const View digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? code : 0;
}

// Appends `raw` (UTF-8 with character and entity references) to `out`.
// False on a reference that is not one.
bool AppendDecoded(View raw, QString &out)
{
    size_t from = 0;
    while (from < raw.size()) {
        const size_t amp = raw.find('&', from);
        const size_t plainEnd = amp == View::npos ? raw.size() : amp;
        if (plainEnd > from)
            AppendUtf8(raw.data() + from, plainEnd - from, out);
        if (amp == View::npos)
            break;
        const size_t semi = raw.find(';', amp);
        if (semi == View::npos || semi - amp > 12)
            return false;
        const View ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref == "lt") out += u'<';
        else if (ref == "gt") out += u'>';
        else if (ref == "amp") out += u'&';
        else if (ref == "quot") out += u'"';
        else if (ref == "apos") out += u'\'';
        else if (const char32_t code = CharacterReference(ref)) {
            if (code <= 0xFFFF) {
                out += QChar(char16_t(code));
            } else {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            }
        } else {
            return false;
        }
        from = semi + 1;
    }
    return true;
}

// The largest references read as such: beyond the sheet's limits, so that a
// cell past them is refused by the reader rather than put somewhere else.
constexpr qint64 MaxReferenceColumn = 26 + 26 * 26 + 26 * 26 * 26; // ZZZ
constexpr qint64 MaxReferenceRow = 999'999'999;

// "AB12" -> column 27, row 11 (0-based); false when it is not a cell reference.
bool ParseCellRef(View ref, qint64 *row, qint64 *column)
{
    qint64 c = 0, r = 0;
    size_t i = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (c > MaxReferenceColumn) return false;
    }
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + (ref[i] - '0');
        if (r > MaxReferenceRow) return false;
    }
    if (r < 1) return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

qint64 ParseNumber(View text, qint64 fallback)
{
    qint64 n = 0;
    if (text.empty() || text.size() > 9) return fallback;
    for (const char c : text) {
        if (c < '0' || c > '9') return fallback;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The bytes a scanner reads at a time from a source, and the most it holds
// for one cell (a cell holds at most 32767 characters, each at most a
// character reference of ten bytes).
constexpr qint64 ScanChunkBytes = 64 << 10;
constexpr qint64 MaxPendingBytes = 16 << 20;

class Scanner {
public:
    Scanner(const QByteArray &xml, const SheetCellSink &onCell)
        : m_p(xml.constData()), m_end(xml.constData() + xml.size()), m_onCell(onCell)
    {
    }
    Scanner(const SheetByteSource &source, const SheetCellSink &onCell)
        : m_p(nullptr), m_end(nullptr), m_onCell(onCell), m_source(&source)
    {
    }

    bool run();
    // Why run() failed, beyond broken XML.
    bool stopped() const { return m_stopped; }
    bool readFailed() const { return m_readFailed; }
    bool itemTooLong() const { return m_itemTooLong; }

private:
    struct Tag {
        View name;        // local name
        View attributes;  // the text between the name and the end of the tag
        bool end = false;
        bool empty = false;  // <x/>
    };

    // Moves past the next markup that is a tag, or returns false at the end
    // (or on broken markup). Comments, processing instructions and the
    // document type are skipped; text between tags is left to textUntilEnd.
    bool nextTag(Tag &tag);
    bool skipPast(const char *terminator);
    // The text content up to the end tag of the current element (CDATA kept,
    // references decoded); the end tag is consumed.
    bool textUntilEnd(QString &out);
    // Skips the current element with everything inside it.
    bool skipElement(View name);
    static View attribute(View attributes, View name);
    bool readInlineString(QString &out);
    bool readCell(const Tag &tag);
    // One item of the part: a tag, or within the sheet data a whole cell or
    // skipped element. False with m_short set when the bytes held end first.
    bool step(bool &inSheetData, bool &done);
    // Keeps the bytes from `keep` on and appends the next piece of the
    // source; false at its end (or when an item grows too long).
    bool refill(const char *keep);
    bool ranShort()
    {
        m_short = true;
        return false;
    }

    const char *m_p;
    const char *m_end;
    const SheetCellSink &m_onCell;
    const SheetByteSource *m_source = nullptr;
    QByteArray m_buffer;
    qint64 m_row = -1;
    qint64 m_column = -1;
    bool m_short = false;
    bool m_stopped = false;
    bool m_readFailed = false;
    bool m_itemTooLong = false;
};

bool Scanner::refill(const char *keep)
{
    if (!m_source || m_readFailed)
        return false;
    const qsizetype offset = keep ? keep - m_buffer.constData() : 0;
    if (m_buffer.size() - offset > MaxPendingBytes) {
        m_itemTooLong = true;
        return false;
    }
    m_buffer.remove(0, offset);
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + ScanChunkBytes);
    const qint64 got = (*m_source)(m_buffer.data() + kept, ScanChunkBytes);
    m_buffer.resize(kept + std::max<qint64>(got, 0));
    m_p = m_buffer.constData();
    m_end = m_p + m_buffer.size();
    if (got < 0) m_readFailed = true;
    return got > 0;
}

bool Scanner::skipPast(const char *terminator)
{
    const size_t length = std::strlen(terminator);
    const View rest(m_p, size_t(m_end - m_p));
    const size_t at = rest.find(View(terminator, length));
    if (at == View::npos)
        return ranShort();
    m_p += at + length;
    return true;
}

bool Scanner::nextTag(Tag &tag)
{
    for (;;) {
        const void *lt = m_p == m_end ? nullptr : std::memchr(m_p, '<', size_t(m_end - m_p));
        if (!lt)
            return ranShort();
        m_p = static_cast<const char *>(lt);
        const View rest(m_p, size_t(m_end - m_p));
        if (rest.substr(0, 4) == "<!--") {
            if (!skipPast("-->")) return false;
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            if (!skipPast("]]>")) return false;
            continue;
        }
        if (rest.substr(0, 2) == "<?") {
            if (!skipPast("?>")) return false;
            continue;
        }
        if (rest.substr(0, 2) == "<!") {
            if (!skipPast(">")) return false;
            continue;
        }
        const char *p = m_p + 1;
        tag.end = p < m_end && *p == '/';
        if (tag.end) ++p;
        const char *nameStart = p;
        while (p < m_end && IsNameChar(*p)) ++p;
        tag.name = LocalName(View(nameStart, size_t(p - nameStart)));
        // The attributes end at the first '>' outside a quoted value.
        const char *attrStart = p;
        char quote = 0;
        for (; p < m_end; ++p) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '>') {
                break;
            }
        }
        if (p >= m_end)
            return ranShort();
        if (tag.name.empty())
            return false;
        tag.empty = p > attrStart && p[-1] == '/';
        tag.attributes = View(attrStart, size_t(p - attrStart - (tag.empty ? 1 : 0)));
        m_p = p + 1;
        return true;
    }
}

View Scanner::attribute(View attributes, View name)
{
    size_t i = 0;
    while (i < attributes.size()) {
        while (i < attributes.size() && IsSpace(attributes[i])) ++i;
        const size_t nameStart = i;
        while (i < attributes.size() && attributes[i] != '=' && !IsSpace(attributes[i])) ++i;
        const View attrName = LocalName(attributes.substr(nameStart, i - nameStart));
        while (i < attributes.size() && (IsSpace(attributes[i]) || attributes[i] == '=')) ++i;
        if (i >= attributes.size()) break;
        const char quote = attributes[i];
        if (quote != '"' && quote != '\'') break;
        const size_t valueEnd = attributes.find(quote, i + 1);
        if (valueEnd == View::npos) break;
        if (attrName == name)
            return attributes.substr(i + 1, valueEnd - i - 1);
        i = valueEnd + 1;
    }
    return {};
}

bool Scanner::textUntilEnd(QString &out)
{
    for (;;) {
        const void *lt = m_p == m_end ? nullptr : std::memchr(m_p, '<', size_t(m_end - m_p));
        if (!lt)
            return ranShort();
        const char *at = static_cast<const char *>(lt);
        if (!AppendDecoded(View(m_p, size_t(at - m_p)), out))
            return false;
        m_p = at;
        const View rest(m_p, size_t(m_end - m_p));
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t close = rest.find("]]>", 9);
            if (close == View::npos) return ranShort();
            out += QString::fromUtf8(m_p + 9, qsizetype(close - 9));
            m_p += close + 3;
            continue;
        }
        if (rest.substr(0, 4) == "<!--") {
            if (!skipPast("-->")) return false;
            continue;
        }
        Tag tag;
        if (!nextTag(tag))
            return false;
        if (tag.end)
            return true;
        // An element inside a text element: its text is not the value's.
        if (!tag.empty && !skipElement(tag.name))
            return false;
    }
}

bool Scanner::skipElement(View name)
{
    int depth = 1;
    Tag tag;
    while (depth > 0) {
        if (!nextTag(tag))
            return false;
        if (tag.end)
            --depth;
        else if (!tag.empty)
            ++depth;
    }
    (void)name;
    return true;
}

bool Scanner::readInlineString(QString &out)
{
    Tag tag;
    for (;;) {
        if (!nextTag(tag))
            return false;
        if (tag.end)
            return true; // </is> or </r>
        if (tag.empty)
            continue;
        if (tag.name == "t") {
            if (!textUntilEnd(out)) return false;
        } else if (tag.name == "r") {
            if (!readInlineString(out)) return false; // a rich-text run: its <t>
        } else if (!skipElement(tag.name)) { // phonetic guides, run properties
            return false;
        }
    }
}

bool Scanner::readCell(const Tag &tag)
{
    ScannedCell cell;
    qint64 r = 0, c = 0;
    if (ParseCellRef(attribute(tag.attributes, "r"), &r, &c)) {
        m_row = r;
        m_column = c;
    } else {
        ++m_column;
    }
    const View type = attribute(tag.attributes, "t");
    cell.type = QLatin1StringView(type.data(), qsizetype(type.size()));
    cell.style = int(ParseNumber(attribute(tag.attributes, "s"), 0));
    if (!tag.empty) {
        Tag inner;
        for (;;) {
            if (!nextTag(inner))
                return false;
            if (inner.end)
                break; // </c>
            if (inner.empty)
                continue;
            if (inner.name == "v") {
                if (!textUntilEnd(cell.value)) return false;
            } else if (inner.name == "is") {
                if (!readInlineString(cell.inlineText)) return false;
            } else if (!skipElement(inner.name)) { // formulas and the like
                return false;
            }
        }
    }
    cell.row = m_row;
    cell.column = m_column;
    if (!m_onCell(cell)) {
        m_stopped = true;
        return false;
    }
    return true;
}

bool Scanner::step(bool &inSheetData, bool &done)
{
    Tag tag;
    if (!nextTag(tag))
        return false; // the sheet data never closed
    if (!inSheetData) {
        if (tag.name == "sheetData" && !tag.end) {
            if (tag.empty)
                done = true;
            inSheetData = true;
        }
        return true;
    }
    if (tag.end) {
        if (tag.name == "sheetData")
            done = true;
        return true; // </row>
    }
    if (tag.name == "row") {
        const qint64 r = ParseNumber(attribute(tag.attributes, "r"), 0);
        m_row = r >= 1 ? r - 1 : m_row + 1;
        m_column = -1;
        return true;
    }
    if (tag.name == "c")
        return readCell(tag);
    return tag.empty || skipElement(tag.name);
}

bool Scanner::run()
{
    bool inSheetData = false;
    if (m_source && !refill(nullptr) && m_readFailed)
        return false;
    for (;;) {
        // An item that runs past the bytes held is read again from its
        // start once the next piece is there.
        const char *start = m_p;
        const qint64 row = m_row, column = m_column;
        const bool wasInSheetData = inSheetData;
        bool done = false;
        m_short = false;
        if (step(inSheetData, done)) {
            if (done)
                return true;
            continue;
        }
        if (!m_short || m_stopped)
            return false;
        m_p = start;
        m_row = row;
        m_column = column;
        inSheetData = wasInSheetData;
        if (!refill(start))
            return false;
    }
}

} // namespace

namespace {

bool ScanResult(Scanner &scanner, const QString &part, QString *error)
{
    if (scanner.run())
        return true;
    if (scanner.stopped() || scanner.readFailed())
        return false;
    if (scanner.itemTooLong())
        SetError(error, QStringLiteral("部件 %1 中有一个单元格超过 %2 MB，无法读取").arg(part).arg(MaxPendingBytes >> 20));
    else
        SetError(error, QStringLiteral("部件 %1 已损坏（XML 不完整或格式错误）").arg(part));
    return false;
}

} // namespace

bool ScanSheetCells(const QByteArray &xml, const QString &part, const SheetCellSink &onCell, QString *error)
{
    Scanner scanner(xml, onCell);
    return ScanResult(scanner, part, error);
}

bool ScanSheetCells(const SheetByteSource &source, const QString &part, const SheetCellSink &onCell, QString *error)
{
    Scanner scanner(source, onCell);
    return ScanResult(scanner, part, error);
}
