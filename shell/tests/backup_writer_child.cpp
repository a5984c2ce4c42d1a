// The writer beside the backup test: commits tickets with their parameter
// rows to a data file, one transaction after another, until it is killed.
// Transaction n adds ticket "W<n>" with four parameter rows and sets n as
// every parameter value and every ticket's 皮重: a copy that holds part of a
// transaction shows two numbers.
//
//   station_backup_writer <data file> <password>
//
// Writes one byte to its standard output after its first commit. Exit code
// 2: the file did not open; 3: a transaction failed.
#include <unistd.h>

#include <string>

#include "platform/db/connection.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  db::Connection c;
  if (!c.open(argv[1], argv[2])) return 2;
  // The copies hold the file only for a moment each; a commit waits them out.
  c.set_busy_timeout(20000);
  // A small page cache: the changed pages go into the file while the
  // transaction is still running (as with any large transaction), not only
  // at its commit.
  if (!c.execute("PRAGMA cache_size = 40")) return 2;
  for (long long n = 1;; ++n) {
    const std::string ticket = "W" + std::to_string(n);
    const double mark = static_cast<double>(n);
    if (!c.begin_transaction()) return 3;
    bool ok = c.execute("insert into 收购数据表 (检质证号, 品名, 毛重, 皮重) values (?, '玉米', 30000, ?)", {ticket, mark});
    for (const char* name : {"水分", "容重", "杂质", "等级"})
      ok = ok && c.execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, true)",
                           {ticket, name, mark});
    ok = ok && c.execute("update 收购数据扩展表 set 参数值 = ?", {mark});
    ok = ok && c.execute("update 收购数据表 set 皮重 = ?", {mark});
    if (!ok || !c.commit()) return 3;
    if (n == 1 && ::write(STDOUT_FILENO, "!", 1) != 1) return 3;
  }
}
