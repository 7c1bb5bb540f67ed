// The conditions of `--where "FIELD OP VALUE"` on the command line, turned
// into the condition builder's items and written by the builder itself, so
// every value is quoted (or checked as a number) exactly as in the forms and
// no typed text can change the statement.
//
// FIELD is a field name (f_spbm, any letter case) or the caption the builder
// lists ("商品|编码", "单内序号"): the fields of SettingsQuery::ConditionFieldsOf,
// the list the forms' builder and filter show. OP maps onto the builder's
// nine factors:
//   =  等于        <> or !=  不等于
//   >  大于        >=  大于等于
//   <  小于        <=  小于等于
//   like     部分等于 (contains)      notlike  部分不等于 (does not contain)
//   starts   左等于 (begins with)
// (the factor words themselves are accepted too). VALUE is the rest of the
// text, taken as the builder takes a typed value: "a;b" or "a,b" is a list,
// "low|high" a range (with = and <> only).
#pragma once

#include "queries/QueryKinds.h"
#include "ui/ConditionItem.h"
#include "ui/QueryConditions.h"

#include <QString>
#include <QStringList>

#include <optional>

// The factor an operator of the command line stands for; none for any other.
std::optional<ConditionFactor> FactorOfOperator(const QString &op);

struct WhereConditions {
    ConditionItems items; // expressions joined by "并且"
    QString condition;    // the text the statement is wrapped with; empty for none
    QString error;        // why the conditions were refused; empty when they were not
};

// The items and the condition text of the `--where` texts, joined by AND.
WhereConditions BuildWhereConditions(const QStringList &wheres, const ConditionFields &fields);
