// The syntax tree of a filter expression, as the parser leaves it: names and
// literals only, not yet tied to a table. Positions count characters from 1.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace filter {

// A field name, a quoted text or a bare number.
struct Operand {
    enum class Kind { Field, Text, Number };
    Kind kind = Kind::Text;
    QString text; // the name, the text without quotes, or the number as written
    double number = 0.0; // Number only
    qsizetype position = 0;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Node;
using NodePtr = std::unique_ptr<const Node>;

struct Node {
    enum class Kind {
        And,     // children
        Or,      // children
        Not,     // children[0]
        Compare, // operands[0] op operands[1]
        Like,    // operands[0] [NOT] LIKE operands[1] (a text)
        In,      // operands[0] [NOT] IN (operands[1..])
        Between, // operands[0] [NOT] BETWEEN operands[1] AND operands[2]
        IsNull,  // operands[0] IS [NOT] NULL
    };
    Kind kind = Kind::And;
    CompareOp op = CompareOp::Equal;
    bool negated = false;
    std::vector<Operand> operands;
    std::vector<NodePtr> children;
    qsizetype position = 0;
};

} // namespace filter
