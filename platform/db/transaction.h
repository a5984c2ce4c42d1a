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

// The result in a caller's own terms: `committed`, `begin_failed` and
// `commit_failed` for those, and for a body that gave up what it set in
// `body_failed`.
template <typename Outcome>
Outcome outcome_of(TransactionResult result, Outcome committed, Outcome begin_failed, Outcome body_failed,
                   Outcome commit_failed) {
  switch (result) {
    case TransactionResult::Committed:
      return committed;
    case TransactionResult::BeginFailed:
      return begin_failed;
    case TransactionResult::BodyFailed:
      return body_failed;
    case TransactionResult::CommitFailed:
      break;
  }
  return commit_failed;
}

struct Step {
  std::string_view sql;
  Params params;
};

// The statements as one transaction. nullopt when all of them committed;
// else the step that failed: -1 the begin, steps.size() the commit.
std::optional<int> run_steps_in_transaction(Connection& db, const std::vector<Step>& steps);

}  // namespace db
