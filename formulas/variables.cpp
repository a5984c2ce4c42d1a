/*
 * Turns the bracketed names of a formula into values, so that what remains can be evaluated. A
 * window's slots become an ordered list through build_variable_list, and substitute_variables
 * looks each name up in that list while it copies the formula. The two named wrappers flatten its
 * optional result to plain text. Nothing here keeps state between calls, and failures reach the
 * clerk through the callback.
 */
#include "formulas/variables.h"

namespace formulas {

const VariableEntry* VariableList::find(std::string_view name) const {
  for (const VariableEntry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

std::string find_variable(const VariableList& list, std::string_view name) {
  const VariableEntry* e = list.find(name);
  return e ? e->value : std::string(kMissingVariable);
}

VariableList build_variable_list(const ParameterSlots& slot_values) {
  VariableList list;
  for (const auto& [caption, box_text] : slot_values)
    if (!caption.empty()) list.append(caption, box_text);
  return list;
}

std::optional<std::string> substitute_variables(std::string_view formula, const VariableList& list,
                                                const MessageCallback& on_message,
                                                const SubstitutionRules& rules) {
  auto fail = [&](const std::string& message) -> std::optional<std::string> {
    if (on_message) on_message(message);
    return std::nullopt;
  };

  // The result is built from the untouched rest of the formula, so text
  // that came from a value is never searched for names.
  std::string out;
  out.reserve(formula.size() + 16);
  std::size_t rest = 0;
  for (;;) {
    const std::size_t open = formula.find('[', rest);
    // A "]" left after the last name is plain text: with A = 3, "[A]+2]" gives "3+2]".
    if (open == std::string_view::npos) break;
    // In "2]+[A]" the rule first_in_text finds the "]" at 1, before the "[" at 3, and fails;
    // first_after_opening starts at 4, finds the one at 5 and substitutes A.
    const std::size_t close =
        formula.find(']', rules.closing == ClosingBracket::first_in_text ? rest : open + 1);
    if (close == std::string_view::npos || close < open) return fail(kBracketsUnmatchedMessage);
    const std::string_view name = formula.substr(open + 1, close - open - 1);
    const VariableEntry* entry = list.find(name);
    if (!entry) {
      std::string message = rules.not_found_prefix;
      message.append(name).append("]");
      return fail(message);
    }
    out.append(formula, rest, open - rest).append(entry->value);
    rest = close + 1;
  }
  out.append(formula.substr(rest));
  return out;
}

std::string substitute_parameter_names(std::string_view formula, const VariableList& list,
                                       const MessageCallback& on_message) {
  return substitute_variables(formula, list, on_message).value_or(std::string());
}

std::string substitute_edit_variables(std::string_view formula, const VariableList& list,
                                      const MessageCallback& on_message) {
  return substitute_variables(formula, list, on_message).value_or(std::string());
}

std::string extract_leading_product(std::string_view formula) {
  if (formula.size() <= 4) return {};
  const std::size_t b = formula.find('[');
  if (b == std::string_view::npos) return {};
  const std::size_t d = formula.find(']', b + 1);
  // "*[" and at least one byte for the second "]" must follow.
  if (d == std::string_view::npos || d + 4 > formula.size()) return {};
  // The second name must follow the first directly, so "[A]+[B]*[C]" ends here and the later
  // product is not tried.
  if (formula[d + 1] != '*' || formula[d + 2] != '[') return {};
  // The search starts just after the second "[". For "[A]*[B]" d is 2 and g is 6, which gives all
  // seven characters.
  const std::size_t g = formula.find(']', d + 3);
  if (g == std::string_view::npos) return {};
  return std::string(formula.substr(b, g - b + 1));
}

}  // namespace formulas
