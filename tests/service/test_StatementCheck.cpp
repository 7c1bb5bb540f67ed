// Telling one statement from several without running them: a ';' inside a
// text, a quoted name, a comment or a trigger's body ends nothing.
#include "service/StatementCheck.h"

#include <gtest/gtest.h>

TEST(StatementCheck, SeveralStatementsAreToldFromOne)
{
    const struct {
        const char *sql;
        bool several;
    } cases[] = {
        {"delete from t", false},
        {"delete from t;", false},
        {"delete from t; ", false},
        {"delete from t; -- done", false},
        {"update t set a='x; delete from t'", false},
        {"update t set \"a;b\"=1", false},
        {"delete from t /* ; delete from u */", false},
        {"create trigger k before delete on t when old.a='1' begin select raise(abort, 'no'); end", false},
        {"create temp trigger k after insert on t begin update u set n = case when 1 then 2 end; delete from v; end", false},
        {"delete from t; delete from u", true},
        {"update t set a='x'';'; delete from t", true},
        {"create trigger k before delete on t begin select 1; end; drop table t", true},
        {"begin; delete from t", true},
        {"select 1;select 2", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HoldsSeveralStatements(QString::fromUtf8(c.sql)), c.several) << c.sql;
}
