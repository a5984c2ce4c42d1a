// Work that is one transaction: it all stays, or none of it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"

namespace db {

enum class TransactionResult { Committed, BeginFailed, BodyFailed, CommitFailed };

// Begins a transaction, runs `body` and commits, checking the commit. A
// begin that fails runs nothing; a body that returns false and a commit that
// fails leave the file as it was (rolled back).
TransactionResult run_in_transaction(Connection& db, const std::function<bool()>& body);

struct Step {
  std::string_view sql;
  Params params;
};

// The statements as one transaction. nullopt when all of them committed;
// else the step that failed: -1 the begin, steps.size() the commit.
std::optional<int> run_steps_in_transaction(Connection& db, const std::vector<Step>& steps);

}  // namespace db
