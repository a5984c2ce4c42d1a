/*
 * Runs a caller's work between begin and commit and reports which stage stopped it. The list form
 * passes a lambda to the general one, so both share the same commit and rollback path.
 */
#include "platform/db/transaction.h"

namespace db {

TransactionResult run_in_transaction(Connection& db, const std::function<bool()>& body) {
  if (!db.begin_transaction()) return TransactionResult::BeginFailed;
  if (!body()) {
    db.rollback();
    return TransactionResult::BodyFailed;
  }
  // A failed commit has rolled back already.
  if (!db.commit()) return TransactionResult::CommitFailed;
  return TransactionResult::Committed;
}

std::optional<int> run_steps_in_transaction(Connection& db, const std::vector<Step>& steps) {
  int failed = 0;
  const TransactionResult result = run_in_transaction(db, [&] {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!db.execute(steps[i].sql, steps[i].params)) {
        // The body can only answer true or false, so the index of the failed statement leaves the
        // lambda through this captured variable. Later steps are not run.
        failed = static_cast<int>(i);
        return false;
      }
    }
    return true;
  });
  switch (result) {
    case TransactionResult::Committed:
      return std::nullopt;
    case TransactionResult::BeginFailed:
      return -1;
    case TransactionResult::BodyFailed:
      return failed;
    case TransactionResult::CommitFailed:
      break;
  }
  return static_cast<int>(steps.size());
}

}  // namespace db
