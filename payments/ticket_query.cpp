/*
 * Builds the SQL, the bound values and the caption for the ticket report, and reads one ticket as
 * rows of labels and values. A filter becomes a date condition first, then at most one further
 * condition chosen by its kind, and both are appended to the select of all tickets. The caption
 * grows in step with the condition. The filter kinds and comparisons are positions in the item
 * lists, so list order, constants and operators must change together.
 */
#include "payments/ticket_query.h"

#include <QDateTime>

#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/text/text.h"

namespace payments {

namespace {

// The formatter takes a date with a time, so midnight fills in the time.
std::string date_text(const QDate& date) { return text::format_date_text(QDateTime(date, QTime(0, 0))); }

// In the order of comparison_items(), whose index picks the operator.
const char* const kOperators[] = {"=", ">", "<", ">=", "<="};

}  // namespace

// The positions match the filter kind constants: 0 to 2 are the fixed filters, 3 to 9 are names
// used directly as columns in the SQL.
const std::vector<std::string>& ticket_filter_items() {
  static const std::vector<std::string> items = {"全部票据", "未皮检结算", "修改过的票据", "检质证号", "品名",
                                                 "姓名",     "身份证号",   "乡",           "村",       "屯"};
  return items;
}

const std::vector<std::string>& comparison_items() {
  static const std::vector<std::string> items = {"等于", "大于", "小于", "大于等于", "小于等于"};
  return items;
}

// An index of -1, as from a box with nothing chosen, also falls back to "=".
const char* comparison_operator(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kOperators)) ? kOperators[index] : "=";
}

std::string all_tickets_sql() { return "select * from 查询_收购数据"; }

std::string all_tickets_caption(const QDate& today) { return "结止到" + date_text(today) + "所有票据"; }

std::string quoted_name(std::string_view name) { return db::schema::quote_name(name); }

TicketQuery filtered_ticket_query(const TicketFilter& f) {
  TicketQuery q;
  std::string condition;
  if (f.from != f.to) {
    q.caption = date_text(f.from) + "--" + date_text(f.to);
    // The difference counts the days from the ticket's date to the bound. A ticket of the 5th
    // gives -2 against a start on the 3rd and 0 against an end on the 5th, so both ends belong to
    // the range.
    condition = " where dateDiff('d',日期, #" + text::format_sql_date(f.from) + "#)<=0 and dateDiff('d',日期,#" +
                text::format_sql_date(f.to) + "#)>=0";
  } else {
    q.caption = date_text(f.from);
    condition = " where dateDiff('d',日期,#" + text::format_sql_date(f.from) + "#)=0";
  }
  if (f.kind >= kFirstColumnFilter) {
    const std::string op = comparison_operator(f.comparison);
    if (f.kind < kFirstParameterFilter) {
      // A fixed column: its name from the list, never from the combo box.
      const std::string& column = ticket_filter_items()[static_cast<std::size_t>(f.kind)];
      // Kind 3 with comparison 0 gives " and 检质证号=?", with the typed value bound to the mark.
      condition += " and " + column + op + "?";
      q.params.push_back(f.value);
      q.caption += " " + column + op + f.value;
    } else {
      // A name from the settings: a quoted identifier, so no name can change
      // the statement; the value as the number it reads as (0 otherwise).
      condition += " and " + quoted_name(f.parameter) + op + "?";
      q.params.push_back(text::text_to_number(f.value));
      q.caption += " " + f.parameter + op + f.value;
    }
  } else if (f.kind == kNoTareFilter) {
    condition += " and 皮检完成=false";
    q.caption += " 未皮检结算票据";
  } else if (f.kind == kModifiedFilter) {
    condition += " and 修改标志=true";
    q.caption += " 修改过的票据";
  } else if (f.kind == kAllTicketsFilter) {
    // The dates alone select the tickets here. A kind of -1 enters no branch and adds neither a
    // condition nor a caption.
    q.caption += " 全部票据";
  }
  q.sql = all_tickets_sql() + condition;
  return q;
}

std::vector<DetailRow> ticket_detail_rows(db::Connection& db, const std::string& ticket_no) {
  std::vector<DetailRow> rows;
  db::Recordset t(db, "select * from 收购数据表 where 检质证号=?", {ticket_no});
  const bool found = !t.eof();
  // The recordset is read only when it has a row; otherwise each value is empty and the labels
  // remain.
  auto text = [&](const char* column) { return found ? t.field(column).as_text() : std::string(); };
  auto yes_no = [&](const char* column) {
    if (!found) return std::string();
    return t.field(column).as_bool() ? std::string("是") : std::string("否");
  };
  rows.push_back({"检质证号", text("检质证号"), "日期", text("日期")});
  rows.push_back({"粮食品种", text("品名"), "售粮人姓名", text("姓名")});
  rows.push_back({"身份证", text("身份证号"), "住址", text("住址")});
  rows.push_back({"银行卡号", text("卡号"), "联系电话", text("电话")});
  rows.push_back({"车种", text("车种"), "车牌号", text("车牌号")});
  rows.push_back({"毛重", text("毛重"), "皮重", text("皮重")});
  rows.push_back({"掺杂扣量", text("掺杂扣量"), "净重", text("净重")});

  {
    // Ordered by rowid, so the pairs keep a fixed order from one call to the next.
    db::Recordset values(db, "select 参数名, 参数值 from 收购数据扩展表 where 检质证号=? ORDER BY rowid", {ticket_no});
    // True while the last row still has its right half free. Three parameters give two rows, the
    // second with empty cells on the right.
    bool half = false;
    for (; !values.eof(); values.next()) {
      const std::string name = values.text("参数名"), value = values.text("参数值");
      if (!half) {
        rows.push_back({name, value, "", ""});
      } else {
        rows.back()[2] = name;
        rows.back()[3] = value;
      }
      half = !half;
    }
  }

  rows.push_back({"扣量合计", text("扣量"), "扣后净重", text("扣后净重")});
  rows.push_back({"标准单价", text("标准单价"), "扣价合计", text("扣价")});
  rows.push_back({"结算单价", text("结算单价"), "扣款合计", text("扣款")});
  rows.push_back({"金额", text("金额"), "", ""});
  rows.push_back({"已皮检结算", yes_no("皮检完成"), "检斤员", text("检斤员")});
  rows.push_back({"票据被修改", yes_no("修改标志"), "手工票据", yes_no("手工标志")});
  return rows;
}

}  // namespace payments
