/*
 * Reads filter text in two passes. The Tokenizer scans the whole text into tokens ending in an End
 * token. The Parser then descends over them: an expression is an OR chain of terms, a term an AND
 * chain of factors, and a factor a NOT, a parenthesised expression or a single predicate. Each
 * token and node records its 1-based character position, which every FilterError carries; a fault
 * throws and no partial tree is returned.
 */
#include "dataservice/FilterParser.h"

#include "dataservice/FilterError.h"

#include <QStringList>

namespace filter {
namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int maxDepth = 200;

// Operator text is stored normalised, so "!=" is held as "<>"; End carries the position one past
// the text.
struct Token {
    enum class Kind { End, Word, Text, Number, Operator, LeftParen, RightParen, Comma };
    Kind kind = Kind::End;
    QString text;
    qsizetype position = 0; // from 1
};

bool startsWord(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool continuesWord(QChar c)
{
    // A dot continues a word, so a qualified name such as t.f_spbm is one Word token.
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

class Tokenizer {
public:
    explicit Tokenizer(const QString &text)
        : m_text(text)
    {
    }

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanks();
            // The End token is always last, at one past the text: a 10-character text ends with
            // End at 11.
            if (m_at >= m_text.size()) {
                tokens.push_back({Token::Kind::End, QString(), m_at + 1});
                return tokens;
            }
            tokens.push_back(next());
        }
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }

    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end a null QChar comes back, which matches none of the characters tested, so
        // lookahead never reads out of range.
        return m_at + ahead < m_text.size() ? m_text.at(m_at + ahead) : QChar();
    }

    Token next()
    {
        const qsizetype start = m_at;
        const QChar c = peek();
        if (c == u'\'')
            return quotedText();
        // A sign or dot opens a number only when a digit follows, so "-5", "-.5" and ".5" are
        // numbers, while "-x" falls through and throws as an unknown character.
        if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && startsNumberAfterSign()))
            return number();
        if (startsWord(c)) {
            while (m_at < m_text.size() && continuesWord(peek()))
                ++m_at;
            return {Token::Kind::Word, m_text.mid(start, m_at - start), start + 1};
        }
        // The first character is consumed here, so the two-character operators below test the
        // second one with peek().
        ++m_at;
        switch (c.unicode()) {
        case u'(':
            return {Token::Kind::LeftParen, QStringLiteral("("), start + 1};
        case u')':
            return {Token::Kind::RightParen, QStringLiteral(")"), start + 1};
        case u',':
            return {Token::Kind::Comma, QStringLiteral(","), start + 1};
        case u'=':
            return {Token::Kind::Operator, QStringLiteral("="), start + 1};
        case u'<':
            if (peek() == u'>' || peek() == u'=')
                ++m_at;
            return {Token::Kind::Operator, m_text.mid(start, m_at - start), start + 1};
        case u'>':
            if (peek() == u'=')
                ++m_at;
            return {Token::Kind::Operator, m_text.mid(start, m_at - start), start + 1};
        case u'!':
            // "!=" becomes "<>"; a lone "!" falls through to the error.
            if (peek() == u'=') {
                ++m_at;
                return {Token::Kind::Operator, QStringLiteral("<>"), start + 1};
            }
            break;
        default:
            break;
        }
        throw FilterError(start + 1, QStringLiteral("无法识别的字符“%1”").arg(c));
    }

    bool startsNumberAfterSign() const
    {
        // Called with m_at on the sign or dot: for "+.5", peek(1) is the dot and peek(2) the
        // digit, so it is a number.
        if (peek() == u'.')
            return peek(1).isDigit();
        return peek(1).isDigit() || (peek(1) == u'.' && peek(2).isDigit());
    }

    // A quoted text: runs between doubled quotes are copied whole.
    Token quotedText()
    {
        const qsizetype start = m_at;
        ++m_at;
        QString value;
        for (;;) {
            // For 'it''s' the first search stops after "it", the doubled quote adds one quote, and
            // the next search adds "s", giving it's.
            const qsizetype close = m_text.indexOf(u'\'', m_at);
            // An unclosed quote is reported at the opening quote, not at the end.
            if (close < 0)
                throw FilterError(start + 1, QStringLiteral("引号没有闭合"));
            value += QStringView(m_text).mid(m_at, close - m_at);
            m_at = close + 1;
            if (peek() != u'\'')
                return {Token::Kind::Text, value, start + 1};
            value += u'\'';
            ++m_at;
        }
    }

    Token number()
    {
        const qsizetype start = m_at;
        if (peek() == u'-' || peek() == u'+')
            ++m_at;
        while (peek().isDigit())
            ++m_at;
        if (peek() == u'.') {
            ++m_at;
            while (peek().isDigit())
                ++m_at;
        }
        // An exponent is taken only when a digit follows the e, with an optional sign between; in
        // "1e" the e is left over and then fails the check below.
        if ((peek() == u'e' || peek() == u'E')
            && (peek(1).isDigit() || ((peek(1) == u'-' || peek(1) == u'+') && peek(2).isDigit()))) {
            m_at += 2;
            while (peek().isDigit())
                ++m_at;
        }
        // A letter touching the number, as in "12abc", is an error at the letter.
        if (startsWord(peek()))
            throw FilterError(m_at + 1, QStringLiteral("数字后面不应紧跟“%1”").arg(peek()));
        return {Token::Kind::Number, m_text.mid(start, m_at - start), start + 1};
    }

    // Held by reference: the text must outlive the tokenizer, as it does in parse().
    const QString &m_text;
    qsizetype m_at = 0;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens))
    {
    }

    NodePtr run()
    {
        // A blank text gives no tokens but End, and so a null tree, the empty expression.
        if (current().kind == Token::Kind::End)
            return nullptr;
        NodePtr root = expression(0);
        // A stray right parenthesis gets its own message ahead of the general one for leftover
        // tokens.
        if (current().kind == Token::Kind::RightParen)
            fail(QStringLiteral("多余的右括号"));
        if (current().kind != Token::Kind::End)
            fail(QStringLiteral("多余的内容“%1”").arg(current().text));
        return root;
    }

private:
    const Token &current() const { return m_tokens[m_at]; }
    void advance()
    {
        // Never steps past End, so current() stays valid on every error path.
        if (m_tokens[m_at].kind != Token::Kind::End)
            ++m_at;
    }

    bool atKeyword(QLatin1String word) const
    {
        // Keywords match case-insensitively: AND, And and and are the same.
        return current().kind == Token::Kind::Word && current().text.compare(word, Qt::CaseInsensitive) == 0;
    }

    bool acceptKeyword(QLatin1String word)
    {
        if (!atKeyword(word))
            return false;
        advance();
        return true;
    }

    [[noreturn]] void fail(const QString &reason) const { throw FilterError(current().position, reason); }

    // These words cannot be field names; operand() refuses them with the caller's message.
    static bool isReserved(const QString &word)
    {
        static const QStringList reserved{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                          QStringLiteral("like"), QStringLiteral("in"), QStringLiteral("between"),
                                          QStringLiteral("is"), QStringLiteral("null")};
        return reserved.contains(word, Qt::CaseInsensitive);
    }

    NodePtr expression(int depth)
    {
        // OR is built from AND chains, so AND binds tighter: a=1 OR b=2 AND c=3 groups as a=1 OR
        // (b=2 AND c=3).
        return chain(Node::Kind::Or, QLatin1String("or"), depth);
    }

    NodePtr term(int depth)
    {
        return chain(Node::Kind::And, QLatin1String("and"), depth);
    }

    // A run of operands joined by one keyword, kept flat: a long list of
    // conditions joined by AND costs no recursion.
    NodePtr chain(Node::Kind kind, QLatin1String keyword, int depth)
    {
        const qsizetype position = current().position;
        NodePtr first = kind == Node::Kind::Or ? term(depth) : factor(depth);
        // A single operand is returned bare, so no chain node has fewer than two children; a=1 OR
        // b=2 OR c=3 gives one Or node with three.
        if (!atKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->position = position;
        node->children.push_back(std::move(first));
        while (acceptKeyword(keyword))
            node->children.push_back(kind == Node::Kind::Or ? term(depth) : factor(depth));
        return node;
    }

    NodePtr factor(int depth)
    {
        // Depth grows only through NOT and parentheses, one per level, so the 201st nested level
        // fails; chains add none.
        if (depth > maxDepth)
            fail(QStringLiteral("括号或 NOT 嵌套太深"));
        const qsizetype position = current().position;
        if (acceptKeyword(QLatin1String("not"))) {
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            node->position = position;
            // NOT takes one factor: NOT a=1 AND b=2 reads as (NOT a=1) AND b=2.
            node->children.push_back(factor(depth + 1));
            return node;
        }
        if (current().kind == Token::Kind::LeftParen) {
            advance();
            // A parenthesised expression returns its inner node; no node marks the parentheses.
            NodePtr inner = expression(depth + 1);
            if (current().kind != Token::Kind::RightParen)
                fail(current().kind == Token::Kind::End ? QStringLiteral("缺少右括号")
                                                        : QStringLiteral("缺少右括号，却遇到“%1”").arg(current().text));
            advance();
            return inner;
        }
        return predicate();
    }

    Operand operand(const QString &missing)
    {
        // Word, quoted text and number are the only tokens that may stand as an operand; any other
        // fails at this token with the caller's `missing` message.
        const Token &t = current();
        Operand o;
        o.position = t.position;
        o.text = t.text;
        switch (t.kind) {
        case Token::Kind::Word:
            if (isReserved(t.text))
                fail(missing);
            o.kind = Operand::Kind::Field;
            break;
        case Token::Kind::Text:
            o.kind = Operand::Kind::Text;
            break;
        case Token::Kind::Number:
            o.kind = Operand::Kind::Number;
            o.number = t.text.toDouble();
            break;
        default:
            fail(missing);
        }
        advance();
        return o;
    }

    Operand literal(const QString &missing)
    {
        // Only quoted text or numbers are allowed here, so BETWEEN bounds and IN values cannot be
        // fields.
        if (current().kind != Token::Kind::Text && current().kind != Token::Kind::Number)
            fail(missing);
        return operand(missing);
    }

    static CompareOp compareOp(const QString &op)
    {
        if (op == u"=")
            return CompareOp::Equal;
        if (op == u"<>")
            return CompareOp::NotEqual;
        if (op == u"<")
            return CompareOp::Less;
        if (op == u"<=")
            return CompareOp::LessEqual;
        if (op == u">")
            return CompareOp::Greater;
        // The tokenizer emits only six spellings, so ">=" is all that reaches this line.
        return CompareOp::GreaterEqual;
    }

    NodePtr predicate()
    {
        auto node = std::make_unique<Node>();
        node->position = current().position;
        // Either side of a comparison may be a field or a literal, so '6901' = f_spbm is accepted
        // as well.
        node->operands.push_back(operand(QStringLiteral("缺少条件")));
        if (current().kind == Token::Kind::Operator) {
            node->kind = Node::Kind::Compare;
            node->op = compareOp(current().text);
            advance();
            node->operands.push_back(operand(QStringLiteral("缺少比较的值")));
            return node;
        }
        if (acceptKeyword(QLatin1String("is"))) {
            node->kind = Node::Kind::IsNull;
            node->negated = acceptKeyword(QLatin1String("not"));
            if (!acceptKeyword(QLatin1String("null")))
                fail(QStringLiteral("IS 后面应是 NULL 或 NOT NULL"));
            return node;
        }
        // A NOT here belongs to LIKE, IN or BETWEEN; a NOT before the first operand was already
        // taken by factor().
        node->negated = acceptKeyword(QLatin1String("not"));
        if (acceptKeyword(QLatin1String("like"))) {
            node->kind = Node::Kind::Like;
            // The pattern must be quoted text, which is checked above, so operand() gets no
            // message of its own here.
            if (current().kind != Token::Kind::Text)
                fail(QStringLiteral("LIKE 后面应是带引号的模式"));
            node->operands.push_back(operand(QString()));
        } else if (acceptKeyword(QLatin1String("in"))) {
            node->kind = Node::Kind::In;
            valueList(*node);
        } else if (acceptKeyword(QLatin1String("between"))) {
            node->kind = Node::Kind::Between;
            node->operands.push_back(literal(QStringLiteral("BETWEEN 后面缺少下限")));
            // This AND is consumed as part of BETWEEN, so x BETWEEN 1 AND 5 AND y = 2 leaves the
            // second AND to the chain.
            if (!acceptKeyword(QLatin1String("and")))
                fail(QStringLiteral("BETWEEN 的下限后面缺少 AND"));
            node->operands.push_back(literal(QStringLiteral("BETWEEN 后面缺少上限")));
        } else {
            fail(node->negated ? QStringLiteral("NOT 后面应是 LIKE、IN 或 BETWEEN")
                               : QStringLiteral("缺少比较运算符"));
        }
        return node;
    }

    void valueList(Node &node)
    {
        if (current().kind != Token::Kind::LeftParen)
            fail(QStringLiteral("IN 后面缺少左括号"));
        advance();
        // At least one value is required, and a trailing comma fails at the right parenthesis, as
        // in IN (1, 2,).
        do {
            node.operands.push_back(literal(QStringLiteral("IN 的列表缺少值")));
        } while (current().kind == Token::Kind::Comma && (advance(), true));
        if (current().kind != Token::Kind::RightParen)
            fail(QStringLiteral("IN 的列表缺少右括号"));
        advance();
    }

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
};

} // namespace

NodePtr parse(const QString &text)
{
    // The whole text is tokenized before parsing, so an unknown character anywhere is reported
    // before any syntax fault.
    return Parser(Tokenizer(text).run()).run();
}

} // namespace filter
