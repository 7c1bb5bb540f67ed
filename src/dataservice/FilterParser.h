// Reads a filter text into its syntax tree.
//
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | "(" expression ")" | predicate
//   predicate  := operand op operand              op: = <> != > >= < <=
//               | operand [NOT] LIKE 'pattern'
//               | operand [NOT] IN ( literal { , literal } )
//               | operand [NOT] BETWEEN literal AND literal
//               | operand IS [NOT] NULL
//   operand    := field | 'text' | number
//
// Keywords in any letter case, blanks anywhere, '' for a quote inside a text.
// A field is a letter or "_" followed by letters, digits, "_" or "." (a name
// qualified by a table alias). An empty or blank text gives no tree.
#pragma once

#include "dataservice/FilterSyntax.h"

namespace filter {

// Throws FilterError naming the position of the first fault.
NodePtr parse(const QString &text);

} // namespace filter
