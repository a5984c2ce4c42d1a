// The child of the kill test: runs the upgrade of one file the way the tool
// does (on a connection of its own, no stored queries installed) and prints
// the log. It writes "B" to standard output when the transaction begins, so
// the parent can aim at the work inside it, and with a statement given it
// kills itself (SIGKILL) right before that statement runs.
//
//   upgrade_kill_child <data file> <password> [<statement to die at>]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/db/connection.h"
#include "upgrade_tool/upgrade.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string die_at = argc > 3 ? argv[3] : "";
  db::Connection database;
  database.set_statement_hook([&](std::string_view statement) {
    if (statement == "BEGIN") (void)::write(STDOUT_FILENO, "B", 1);
    if (!die_at.empty() && statement == die_at) ::kill(::getpid(), SIGKILL);
    return true;
  });
  const std::string log = upgrade_tool::upgrade_data_file(database, argv[1], argv[2]);
  database.close();
  (void)::write(STDOUT_FILENO, log.data(), log.size());
  return 0;
}
