#include "platform/db/schema.h"

#include <cstring>
#include <set>

namespace db::schema {
namespace {

struct Column {
  const char* name;
  ColumnKind kind;
  const char* extra = nullptr;  // e.g. a DEFAULT clause
  bool newer_only = false;      // missing from the older build's files
};

struct Table {
  const char* name;
  std::vector<Column> columns;
  std::vector<const char*> constraints;
};

using K = ColumnKind;

// The tables, each with its columns in the order its owner fixes. Where rows
// are inserted without a column list (车种表, 品种表, 品种参数表) the order and
// the count are part of the format. Columns the upgrade tool appends
// (场地扣量, 粮食价款) come last in the newer schema too, so a fresh file and
// an upgraded one have the same layout.
const std::vector<Table>& tables() {
  static const std::vector<Table> t = {
      {"检斤员", {{"检斤员", K::Text}, {"密码", K::Text}}, {"UNIQUE (\"检斤员\")"}},
      {"系统参数", {{"单位名称", K::Text}}, {}},
      {"车种表", {{"车种", K::Text}}, {}},
      {"出库检质",
       {{"ID", K::Autonumber}, {"单号", K::Text}, {"检质项目", K::Text}, {"检质结果", K::Text}},
       {}},
      {"品种表",
       {{"品种编号", K::Text},
        {"品名", K::Text},
        {"使用", K::Boolean},
        {"定价方案", K::Number},
        {"票据模板", K::Text},
        {"打印机", K::Text},
        {"备用标志", K::Boolean},
        {"扦样加量", K::Number},
        {"等级单价", K::Text},
        {"场地扣量", K::Number, nullptr, true}},
       {"UNIQUE (\"品种编号\")", "UNIQUE (\"品名\")"}},
      {"参数名表",
       {{"参数编号", K::Text}, {"参数名", K::Text}, {"输入", K::Boolean}, {"基本", K::Boolean}},
       {"UNIQUE (\"参数编号\")"}},
      {"品种参数表",
       {{"参数编号", K::Text},
        {"品种编号", K::Text},
        {"值检验", K::Boolean},
        {"最小值", K::Number},
        {"最大值", K::Number},
        {"长度", K::Number},
        {"默认值", K::Text}},
       {"UNIQUE (\"参数编号\", \"品种编号\")"}},
      {"参数计算表",
       {{"id", K::Autonumber},
        {"品种编号", K::Text},
        {"参数编号", K::Text},
        {"类型", K::Number},
        {"约束参数", K::Text},
        {"最小值", K::Number},
        {"最大值", K::Number},
        {"计算顺序", K::Number},
        {"公式", K::Text},
        {"保留位数", K::Number}},
       {}},
      {"收购数据表",
       {{"检质证号", K::Text},
        {"日期", K::DateTime},
        {"品名", K::Text},
        {"住址", K::Text},
        {"卡号", K::Text},
        {"电话", K::Text},
        {"姓名", K::Text},
        {"身份证号", K::Text},
        {"车种", K::Text},
        {"车牌号", K::Text},
        {"毛重", K::Number},
        {"毛检完成", K::Boolean},
        {"检斤员", K::Text},
        {"手工标志", K::Boolean},
        {"皮重", K::Number},
        {"掺杂扣量", K::Number},
        {"净重", K::Number},
        {"扣量", K::Number},
        {"扣价", K::Number},
        {"扣款", K::Number},
        {"扣后净重", K::Number},
        {"结算单价", K::Number},
        {"标准单价", K::Number},
        {"金额", K::Number},
        {"余额", K::Number},
        {"皮检完成", K::Boolean},
        {"修改标志", K::Boolean},
        {"日结日期", K::Text, "DEFAULT ''"},
        {"粮食价款", K::Number, nullptr, true}},
       {"UNIQUE (\"检质证号\")"}},
      {"收购数据扩展表",
       {{"检质证号", K::Text}, {"参数名", K::Text}, {"参数值", K::Number}, {"输入", K::Boolean}},
       {}},
      {"售粮人",
       {{"id", K::Autonumber},
        {"姓名", K::Text},
        {"身份证号", K::Text},
        {"住址", K::Text},
        {"电话", K::Text},
        {"车型", K::Text},
        {"车号", K::Text},
        {"银行卡号", K::Text}},
       {}},
      {"付款单",
       {{"ID", K::Autonumber},
        {"单号", K::Text},
        {"日期", K::DateTime},
        {"应付", K::Number},
        {"实付", K::Number},
        {"付款人", K::Text},
        {"付款账号", K::Text},
        {"收款人", K::Text},
        {"身份证号", K::Text},
        {"收款账号", K::Text},
        {"备注", K::Text}},
       {}},
      {"付款明细",
       {{"ID", K::Autonumber},
        {"付款单号", K::Text},
        {"检质证号", K::Text},
        {"姓名", K::Text},
        {"身份证号", K::Text},
        {"卡号", K::Text},
        {"品种", K::Text},
        {"车号", K::Text},
        {"应付金额", K::Number},
        {"实付金额", K::Number},
        {"余额", K::Number}},
       {}},
      {"账户",
       {{"id", K::Autonumber},
        {"账号", K::Text},
        {"管理人", K::Text},
        {"密码保护", K::Boolean},
        {"密码", K::Text}},
       {}},
      {"客户",
       {{"ID", K::Autonumber},
        {"单位名称", K::Text},
        {"地址", K::Text},
        {"电话", K::Text},
        {"传真", K::Text},
        {"联系人1", K::Text},
        {"职务1", K::Text},
        {"电话1", K::Text},
        {"联系人2", K::Text},
        {"职务2", K::Text},
        {"电话2", K::Text}},
       {}},
      {"出库计划",
       {{"ID", K::Autonumber},
        {"计划号", K::Text},
        {"计划类型", K::Text},
        {"计划日期", K::DateTime},
        {"合同号", K::Text},
        {"发货单位", K::Text},
        {"收货单位", K::Text},
        {"发货地址", K::Text},
        {"收货地址", K::Text},
        {"运输里程", K::Number},
        {"运价率", K::Number},
        {"运费公式", K::Text},
        {"合同图片ID", K::Text},
        {"品种", K::Text},
        {"数量", K::Number},
        {"单价", K::Number},
        {"金额", K::Number},
        {"质量", K::Text},
        {"备注", K::Text},
        {"完成数量", K::Number, "DEFAULT 0"}},
       {}},
      {"检斤出库单",
       {{"id", K::Autonumber},
        {"单号", K::Text},
        {"计划号", K::Text},
        {"合同号", K::Text},
        {"发货单位", K::Text},
        {"收货单位", K::Text},
        {"发货地址", K::Text},
        {"收货地址", K::Text},
        {"品名", K::Text},
        {"日期", K::DateTime},
        {"皮重", K::Number},
        {"毛重", K::Number},
        {"净重", K::Number},
        {"单价", K::Number},
        {"金额", K::Number},
        {"出货仓位", K::Text},
        {"承运单位", K::Text},
        {"司机姓名", K::Text},
        {"联系电话", K::Text},
        {"车号", K::Text},
        {"车型", K::Text},
        {"里程", K::Number},
        {"运价率", K::Number},
        {"运费", K::Number},
        {"备注", K::Text},
        {"检斤状态", K::Integer},
        {"手工标志", K::Boolean},
        {"修改标志", K::Boolean}},
       {}},
      {"已改出库单",
       {{"ID", K::Autonumber},
        {"单号", K::Text},
        {"计划号", K::Text},
        {"合同号", K::Text},
        {"发货单位", K::Text},
        {"发货地址", K::Text},
        {"收货单位", K::Text},
        {"收货地址", K::Text},
        {"品名", K::Text},
        {"日期", K::DateTime},
        {"毛重", K::Number},
        {"皮重", K::Number},
        {"净重", K::Number},
        {"单价", K::Number},
        {"金额", K::Number},
        {"出货仓位", K::Text},
        {"承运单位", K::Text},
        {"司机姓名", K::Text},
        {"联系电话", K::Text},
        {"车号", K::Text},
        {"车型", K::Text},
        {"里程", K::Number},
        {"运价率", K::Number},
        {"运费", K::Number},
        {"备注", K::Text},
        {"检斤状态", K::Integer},
        {"手工标志", K::Boolean},
        {"修改标志", K::Boolean},
        {"修改时间", K::DateTime}},
       {}},
      {"运输单位",
       {{"ID", K::Autonumber},
        {"名称", K::Text},
        {"地址", K::Text},
        {"联系人", K::Text},
        {"电话", K::Text},
        {"备注", K::Text}},
       {}},
      {"车辆",
       {{"ID", K::Autonumber},
        {"单位ID", K::Number},
        {"车号", K::Text},
        {"车型", K::Text},
        {"司机", K::Text},
        {"电话", K::Text}},
       {}},
  };
  return t;
}

// Lookups the windows make by these columns.
const char* const kIndexes[] = {
    "CREATE INDEX \"收购数据表_日期\" ON \"收购数据表\" (\"日期\")",
    // The ticket choice looks for the few tickets with a balance among all.
    "CREATE INDEX \"收购数据表_余额\" ON \"收购数据表\" (\"余额\")",
    // A ticket's value of a name straight from the index: the stored queries
    // look one up per ticket and name.
    "CREATE INDEX \"收购数据扩展表_票\" ON \"收购数据扩展表\" (\"检质证号\", \"参数名\", \"参数值\")",
    "CREATE INDEX \"收购数据扩展表_名\" ON \"收购数据扩展表\" (\"参数名\")",
    "CREATE INDEX \"售粮人_姓名\" ON \"售粮人\" (\"姓名\")",
    // Voucher numbers never repeat; the payment records then read each line
    // with its one voucher without going through the view's join.
    "CREATE UNIQUE INDEX \"付款单_单号\" ON \"付款单\" (\"单号\")",
    "CREATE INDEX \"付款明细_付款单号\" ON \"付款明细\" (\"付款单号\")",
    "CREATE INDEX \"付款明细_检质证号\" ON \"付款明细\" (\"检质证号\")",
    // The payment records count, total and page the lines from this index
    // without reading the lines themselves.
    "CREATE INDEX \"付款明细_实付\" ON \"付款明细\" (\"ID\", \"实付金额\")",
    "CREATE INDEX \"参数计算表_品种\" ON \"参数计算表\" (\"品种编号\")",
    "CREATE INDEX \"检斤出库单_单号\" ON \"检斤出库单\" (\"单号\")",
    "CREATE INDEX \"检斤出库单_车号\" ON \"检斤出库单\" (\"车号\")",
    "CREATE INDEX \"已改出库单_单号\" ON \"已改出库单\" (\"单号\")",
    "CREATE INDEX \"车辆_单位\" ON \"车辆\" (\"单位ID\")",
};

// A change in the set of parameter names bumps the view generation, which
// tells every connection to rebuild the stored queries before it next reads
// them. A ticket value only counts when its name is new; deleting the last
// value of a name is counted by the connection that deletes (per statement,
// so emptying the table stays one fast step).
const char* const kTriggers[] = {
    "CREATE TRIGGER station_names_value_insert AFTER INSERT ON \"收购数据扩展表\" "
    "WHEN NOT EXISTS (SELECT 1 FROM \"收购数据扩展表\" WHERE \"参数名\" = NEW.\"参数名\" "
    "AND rowid <> NEW.rowid) "
    "BEGIN UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'; END",
    "CREATE TRIGGER station_names_value_update AFTER UPDATE OF \"参数名\" ON \"收购数据扩展表\" "
    "WHEN NEW.\"参数名\" IS NOT OLD.\"参数名\" "
    "BEGIN UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'; END",
    "CREATE TRIGGER station_names_insert AFTER INSERT ON \"参数名表\" "
    "BEGIN UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'; END",
    "CREATE TRIGGER station_names_update AFTER UPDATE OF \"参数名\" ON \"参数名表\" "
    "BEGIN UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'; END",
    "CREATE TRIGGER station_names_delete AFTER DELETE ON \"参数名表\" "
    "BEGIN UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'; END",
};


std::string ascii_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

std::string quote_name(std::string_view name) {
  std::string r;
  r.reserve(name.size() + 2);
  r.push_back('"');
  for (char c : name) {
    r.push_back(c);
    if (c == '"') r.push_back('"');
  }
  r.push_back('"');
  return r;
}

std::string quote_text(std::string_view text) {
  std::string r;
  r.reserve(text.size() + 2);
  r.push_back('\'');
  for (char c : text) {
    r.push_back(c);
    if (c == '\'') r.push_back('\'');
  }
  r.push_back('\'');
  return r;
}

// CHECK constraints rather than STRICT tables: STRICT allows only the type
// names INT, INTEGER, REAL, TEXT, BLOB and ANY, and the connection reads
// booleans and dates by their declared types BOOLEAN and DATETIME.
std::string column_declaration(std::string_view name, ColumnKind kind) {
  const std::string q = quote_name(name);
  switch (kind) {
    case ColumnKind::Text:
      return q + " TEXT COLLATE NOCASE";
    case ColumnKind::Number:
      // REAL affinity turns a numeric text ('12.5') into the number, as Jet
      // accepted it; whatever stays text is not a number and is refused.
      return q + " REAL CHECK (typeof(" + q + ") IN ('real', 'integer', 'null'))";
    case ColumnKind::Integer:
      return q + " INTEGER CHECK (typeof(" + q + ") IN ('integer', 'null'))";
    case ColumnKind::Boolean:
      // Jet's Yes/No field is never empty: a NULL written is stored as false.
      return q + " BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (" + q + " IN (0, 1))";
    case ColumnKind::DateTime:
      // Only the zero-padded form of a real date, so that text order is time
      // order and datediff can read every stored value.
      return q + " DATETIME CHECK (" + q + " IS NULL OR (typeof(" + q + ") = 'text' AND " + q +
             " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND "
             "datetime(julianday(" + q + ")) = " + q + "))";
    case ColumnKind::Autonumber:
      return q + " INTEGER PRIMARY KEY AUTOINCREMENT";
  }
  return q;
}

std::optional<ColumnKind> jet_type_kind(std::string_view jet_type) {
  const std::string t = ascii_lower(jet_type);
  static const char* const text[] = {"text", "varchar", "char", "nvarchar", "nchar", "memo",
                                     "longtext", "string", "ntext", "longchar"};
  static const char* const number[] = {"double", "float", "real", "single", "numeric", "decimal",
                                       "number", "currency", "money", "float8", "float4",
                                       "ieeedouble", "ieeesingle"};
  static const char* const integer[] = {"integer", "int", "long", "short", "smallint", "byte",
                                        "tinyint", "integer4", "integer2", "integer1"};
  static const char* const boolean[] = {"bit", "yesno", "logical", "logical1", "boolean"};
  static const char* const datetime[] = {"datetime", "date", "time", "timestamp"};
  static const char* const autonumber[] = {"counter", "autoincrement", "identity"};
  for (const char* w : text)
    if (t == w) return ColumnKind::Text;
  for (const char* w : number)
    if (t == w) return ColumnKind::Number;
  for (const char* w : integer)
    if (t == w) return ColumnKind::Integer;
  for (const char* w : boolean)
    if (t == w) return ColumnKind::Boolean;
  for (const char* w : datetime)
    if (t == w) return ColumnKind::DateTime;
  for (const char* w : autonumber)
    if (t == w) return ColumnKind::Autonumber;
  return std::nullopt;
}

std::vector<std::string> schema_statements(bool older) {
  std::vector<std::string> out;
  out.push_back("CREATE TABLE station_meta (key TEXT PRIMARY KEY NOT NULL, value)");
  for (const Table& t : tables()) {
    std::string s = "CREATE TABLE " + quote_name(t.name) + " (";
    bool first = true;
    for (const Column& c : t.columns) {
      if (older && c.newer_only) continue;
      if (!first) s += ", ";
      first = false;
      s += column_declaration(c.name, c.kind);
      if (c.extra) {
        s += " ";
        s += c.extra;
      }
    }
    for (const char* k : t.constraints) {
      s += ", ";
      s += k;
    }
    s += ")";
    out.push_back(std::move(s));
  }
  for (const char* i : kIndexes) out.emplace_back(i);
  for (const char* tr : kTriggers) out.emplace_back(tr);
  return out;
}
std::vector<NewerColumn> newer_only_columns() {
  std::vector<NewerColumn> out;
  for (const Table& t : tables())
    for (const Column& c : t.columns)
      if (c.newer_only) out.push_back({t.name, c.name});
  return out;
}

}  // namespace db::schema
