// The Jet statements of the station and their SQLite forms.
#include "platform/db/jet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the translation of Jet statements into SQLite text, without a data file. Tables of
// statements go through db::translate_jet_sql, which gives back the SQLite text, or no value and a
// reason, and through db::translate_jet, whose result also carries the kind of statement. Accepted
// statements are compared character for character, refused ones by a piece of the reason. These
// checks cover the text alone; whether it gives the right rows shows only when it runs on a data
// file.
struct RewriteCase {
  const char* jet;
  const char* sqlite;
};

// The comparison is exact, so blanks and letter case must survive where nothing is rewritten, such
// as the doubled space after "where". A LIMIT has to land before the closing parenthesis of the
// select that had the TOP, or it would cut the outer rows instead. A range made from datediff
// stands in parentheses of its own, so that a NOT in front of it or an OR beside it applies to
// both bounds together.
TEST(JetRewrite, EveryFormTheStationWrites) {
  // datediff('d', 日期, X)<=0 becomes 日期 >= the start of X's day, >=0 becomes 日期 < the start of the
  // next day, and =0 uses both. The next day follows the calendar: #2024-12-31# gives 2025-01-01
  // and #2024-2-28# gives 2024-02-29. A time in the literal is dropped, as in #2024-12-31 8:00#.
  // The call must be a whole condition against a plain 0: with 1+ in front, 0+1, 00, <0, another
  // unit or swapped arguments, the function stays.
  const std::vector<RewriteCase> cases = {
      // TOP n becomes a LIMIT at the end of its own select.
      {"select top 1 * from 账户", "select * from 账户 LIMIT 1"},
      {"SELECT TOP 1 卸车费 from 查询_收购数据", "SELECT 卸车费 from 查询_收购数据 LIMIT 1"},
      {"select distinct top 3 品名 from 品种表 order by 品名", "select distinct 品名 from 品种表 order by 品名 LIMIT 3"},
      {"SELECT * FROM 付款 where 姓名=? and id between(select max(id) from (select top 15 id from 付款 where 姓名=?)) "
       "and (select max(id) from (select top 28 id from 付款 where 姓名=?))",
       "SELECT * FROM 付款 where 姓名=? and id between(select max(id) from (select id from 付款 where 姓名=? LIMIT 15)) "
       "and (select max(id) from (select id from 付款 where 姓名=? LIMIT 28))"},
      {"select * from a where x not in (select top 2 y from b) and z=1",
       "select * from a where x not in (select y from b LIMIT 2) and z=1"},
      // DELETE with and without "*".
      {"delete * from 检斤出库单 ", "delete from 检斤出库单"},
      {"DELETE * FROM 客户 WHERE ID=?", "DELETE FROM 客户 WHERE ID=?"},
      {"delete from 车种表 where 车种=?", "delete from 车种表 where 车种=?"},
      // Date literals: year first, "-" or "/", with or without a time.
      {"select * from t where DateDiff('d',日期,#2024/03/05#) < 3",
       "select * from t where DateDiff('d',日期,'2024-03-05 00:00:00') < 3"},
      // A day, or days from or up to one, by datediff compared with 0: the
      // same range on the column itself.
      {"select max(单号) from 付款单 where DateDiff('d',日期,#2024/03/05#)=0",
       "select max(单号) from 付款单 where (日期 >= '2024-03-05 00:00:00' AND 日期 < '2024-03-06 00:00:00')"},
      {"select * from 查询_收购数据 where dateDiff('d',日期, #2024-3-5#)<=0 and dateDiff('d',日期,#2024-12-31#)>=0",
       "select * from 查询_收购数据 where (日期 >= '2024-03-05 00:00:00') and (日期 < '2025-01-01 00:00:00')"},
      {"SELECT count(*) as zs,a.品名 FROM 查询_收购数据 AS a where a.品名='玉米' and datediff('d',a.日期,#2024-2-28#)>=0 "
       "and 皮检完成=TRUE GROUP BY a.品名",
       "SELECT count(*) as zs,a.品名 FROM 查询_收购数据 AS a where a.品名='玉米' and (a.日期 < '2024-02-29 00:00:00') "
       "and 皮检完成=1 GROUP BY a.品名"},
      {"select * from 查询_收购数据 where datediff('d',日期,Now())=0",
       "select * from 查询_收购数据 where (日期 >= station_day_start(now(), 0) AND 日期 < station_day_start(now(), 1))"},
      {"select * from t where (DATEDIFF( 'D' , [t].[日期] , #2024-12-31 8:00# ) = 0 or x=1)",
       "select * from t where ((\"t\".\"日期\" >= '2024-12-31 00:00:00' AND \"t\".\"日期\" < '2025-01-01 00:00:00') or x=1)"},
      {"select * from t where not datediff('d',\"日期\",#2024-3-1#)<=0 order by 1",
       "select * from t where not (\"日期\" >= '2024-03-01 00:00:00') order by 1"},
      // The outbound query's and statistics' spellings: a doubled space before
      // the condition, spaces around the comparison.
      {"select * from 检斤出库单 where  datediff('d',日期,#2024-3-5#)=0 and 检斤状态=1 order by id",
       "select * from 检斤出库单 where  (日期 >= '2024-03-05 00:00:00' AND 日期 < '2024-03-06 00:00:00') and 检斤状态=1 "
       "order by id"},
      {"select * from 检斤出库单 where  datediff('d',日期,#2024-3-5#)<=0 and datediff('d',日期,#2024-3-16#)>=0 order by id",
       "select * from 检斤出库单 where  (日期 >= '2024-03-05 00:00:00') and (日期 < '2024-03-17 00:00:00') order by id"},
      {"select 收货单位 from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-16#) = 0  group by 收货单位,品名",
       "select 收货单位 from 检斤出库单 where 检斤状态=2 and (日期 >= '2024-03-16 00:00:00' AND 日期 < '2024-03-17 00:00:00')"
       "  group by 收货单位,品名"},
      {"select 收货单位 from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) <=0 and "
       "datediff('d',日期,#2024-3-16#)>=0 group by 收货单位,品名",
       "select 收货单位 from 检斤出库单 where 检斤状态=2 and (日期 >= '2024-03-05 00:00:00') and "
       "(日期 < '2024-03-17 00:00:00') group by 收货单位,品名"},
      {"select 收货单位 from 检斤出库单 where 检斤状态=2 and  datediff('d',日期,#2024-3-16#) >=0 group by 收货单位,品名",
       "select 收货单位 from 检斤出库单 where 检斤状态=2 and  (日期 < '2024-03-17 00:00:00') group by 收货单位,品名"},
      {"select * from t where datediff('d', 日期 , #2024-3-5# )  <=  0", "select * from t where (日期 >= '2024-03-05 00:00:00')"},
      // Any other use stays the function.
      {"select datediff('d', 日期, #2024-3-5#) from t", "select datediff('d', 日期, '2024-03-05 00:00:00') from t"},
      {"select * from t where datediff('d',日期,#2024-3-5#)<0", "select * from t where datediff('d',日期,'2024-03-05 00:00:00')<0"},
      {"select * from t where datediff('d',日期,#2024-3-5#)=0+1",
       "select * from t where datediff('d',日期,'2024-03-05 00:00:00')=0+1"},
      {"select * from t where 1+datediff('d',日期,#2024-3-5#)=0",
       "select * from t where 1+datediff('d',日期,'2024-03-05 00:00:00')=0"},
      {"select * from t where datediff('m',日期,#2024-3-5#)=0", "select * from t where datediff('m',日期,'2024-03-05 00:00:00')=0"},
      {"select * from t where datediff('d',#2024-3-5#,日期)=0", "select * from t where datediff('d','2024-03-05 00:00:00',日期)=0"},
      {"select * from t where datediff('d',日期,其他日期)=0", "select * from t where datediff('d',日期,其他日期)=0"},
      {"select * from t where datediff('d',日期,#2024-3-5#)=00", "select * from t where datediff('d',日期,'2024-03-05 00:00:00')=00"},
      {"select * from t where 日期 < #2024-3-5 8:7:9#", "select * from t where 日期 < '2024-03-05 08:07:09'"},
      {"select * from t where 日期 < # 2024-2-29 23:59 #", "select * from t where 日期 < '2024-02-29 23:59:00'"},
      // Boolean literals, any case; a column or function of that name stays.
      {"select 参数名 from 参数名表 where 基本=false", "select 参数名 from 参数名表 where 基本=0"},
      {"select * from 查询_收购数据 where 皮检完成=TRUE and 修改标志=True",
       "select * from 查询_收购数据 where 皮检完成=1 and 修改标志=1"},
      {"select t.true, \"FALSE\" from t", "select t.true, \"FALSE\" from t"},
      // Bracketed names.
      {"SELECT [检质证号], [a\"b] FROM [收购数据表]", "SELECT \"检质证号\", \"a\"\"b\" FROM \"收购数据表\""},
      // The identity query.
      {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
      {"select @@identity as id", "select last_insert_rowid() as id"},
      // One trailing ";" (and blanks or a comment after it) goes.
      {"SELECT count(*) as zs,a.品名, a.等级 FROM 查询_收购数据 AS a where 皮检完成=TRUE  GROUP BY a.品名, a.等级; ",
       "SELECT count(*) as zs,a.品名, a.等级 FROM 查询_收购数据 AS a where 皮检完成=1  GROUP BY a.品名, a.等级"},
      {"select top 1 a from t -- the first", "select a from t LIMIT 1"},
      {"CREATE VIEW 付款 AS SELECT 付款明细.ID, 付款单.单号 FROM 付款单 RIGHT JOIN 付款明细 ON 付款单.单号 = "
       "付款明细.付款单号;",
       "CREATE VIEW 付款 AS SELECT 付款明细.ID, 付款单.单号 FROM 付款单 RIGHT JOIN 付款明细 ON 付款单.单号 = "
       "付款明细.付款单号"},
      // Nothing inside a text literal, a quoted name or a comment changes.
      {"select '#2024-1-1# [x] TRUE top 5; @@IDENTITY', \"top\" from t /* TRUE; */ where a='it''s'",
       "select '#2024-1-1# [x] TRUE top 5; @@IDENTITY', \"top\" from t /* TRUE; */ where a='it''s'"},
      // The upgrade tool's column additions take the station's column forms.
      {"alter table 品种表 add column 场地扣量 double",
       "alter table 品种表 add column \"场地扣量\" REAL CHECK (typeof(\"场地扣量\") IN ('real', 'integer', 'null'))"},
      {"ALTER TABLE t ADD [备注] TEXT(50)", "ALTER TABLE t ADD \"备注\" TEXT COLLATE NOCASE"},
      {"alter table t add column 标志 yesno",
       "alter table t add column \"标志\" BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (\"标志\" IN (0, 1))"},
      // Forms SQLite takes as they are.
      {"select 收货单位,品名,count(id)as 车数,sum(净重)as 总净重 from 检斤出库单 where 检斤状态=2 group by 收货单位,品名",
       "select 收货单位,品名,count(id)as 车数,sum(净重)as 总净重 from 检斤出库单 where 检斤状态=2 group by 收货单位,品名"},
      {"insert into 车种表 values(?)", "insert into 车种表 values(?)"},
      {"select 1.5e3, .5, round(x,2), Now() from t", "select 1.5e3, .5, round(x,2), Now() from t"},
  };
  for (const RewriteCase& c : cases) {
    // A new string for each case keeps the reason of an earlier one out of this message.
    std::string error;
    const auto out = db::translate_jet_sql(c.jet, &error);
    // This is ASSERT because the next line reads the value. A refused statement therefore ends the
    // test and the cases after it do not run, while a wrong text is recorded and the loop goes on.
    ASSERT_TRUE(out.has_value()) << c.jet << ": " << error;
    EXPECT_EQ(*out, c.sqlite) << c.jet;
  }
}

// The reason is matched as a part of the message, letter case included. "PERCENT" or "date" must
// stand in it, and the wording around it may change.
struct RefusedCase {
  const char* jet;
  const char* reason;  // a word of the reason given
};

// A refusal gives back no text, so the caller has nothing to run: for "delete from 客户 where ID=?;
// drop table 客户" not even the first statement is returned.
TEST(JetRewrite, RefusesWhatItCannotRunSafely) {
  // One ";" at the end is accepted, but a second one or more text after it is refused. Dates are
  // checked against the calendar: #2023-2-29# fails where #2024-2-29# passes, and the hour 24 is
  // out of range. A month-first date is refused, as 3/5 can be read two ways. TOP before a UNION
  // is refused because SQLite applies a LIMIT at the end to the whole compound, not to the first
  // select. Parameters have to be plain ? marks, neither named nor numbered.
  const std::vector<RefusedCase> cases = {
      {"select 1; select 2", "one statement"},
      {"delete from 客户 where ID=?; drop table 客户", "one statement"},
      {"select 1;;", "one statement"},
      {"select 'abc", "unterminated"},
      {"select \"abc", "unterminated"},
      {"select [abc", "unterminated"},
      {"select * from t /* x", "unterminated"},
      {"select #2024-3-5", "unterminated"},
      {"select #2024-13-01#", "date"},
      {"select #2024-2-30#", "date"},
      {"select #2023-2-29#", "date"},
      {"select #3/5/2024#", "date"},
      {"select #2024-3-5 24:00:00#", "date"},
      {"select #2024-3-5x#", "date"},
      {"select top 10 percent * from t", "PERCENT"},
      {"select top x from t", "whole number"},
      {"select top 1.5 a from t", "whole number"},
      {"select top 1 a from t union select b from u", "compound"},
      {"select * from t where a = :a", "named"},
      {"select * from t where a = @a", "named"},
      {"select * from t where a = $a", "named"},
      {"select * from t where a = ?1", "numbered"},
      {"", "empty"},
      {" ; ", "empty"},
      {"select [] from t", "empty"},
      {"alter table t add column id counter", "autonumber"},
  };
  for (const RefusedCase& c : cases) {
    std::string error;
    // No value is read here, so EXPECT is enough, and one run shows each of these forms that got
    // through.
    EXPECT_FALSE(db::translate_jet_sql(c.jet, &error).has_value()) << c.jet;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.jet << ": " << error;
  }
}

// The kind must follow the leading keyword, whatever its letter case and the blanks before it.
// CREATE VIEW is none of the four named kinds and counts as Other.
TEST(JetRewrite, TellsTheKindOfStatement) {
  const std::vector<std::pair<const char*, db::StatementKind>> cases = {
      {"select 1", db::StatementKind::Select},
      {"  SELECT top 1 * from t", db::StatementKind::Select},
      {"insert into t values(1)", db::StatementKind::Insert},
      {"Update t set a=1", db::StatementKind::Update},
      {"delete * from t", db::StatementKind::Delete},
      {"create view v as select 1", db::StatementKind::Other},
  };
  for (const auto& [jet, kind] : cases) {
    // The kind comes with the translation, so the cases include TOP and "delete *": a statement
    // must keep its kind when its text is rewritten.
    const auto s = db::translate_jet(jet);
    ASSERT_TRUE(s.has_value()) << jet;
    EXPECT_EQ(s->kind, kind) << jet;
  }
}

}  // namespace
