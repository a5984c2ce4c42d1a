// Formula variables: the ordered name/value lists of a ticket, the lookup by
// name, the substitution of the bracketed names of a formula, and the leading
// product of an amount formula.
//
// The texts are UTF-8. "[" and "]" are searched as characters, so a name may
// hold any Chinese character, also one whose GBK form has a "[" or "]" byte.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formulas {

// The value a lookup gives for a name that is not in the list.
inline constexpr char kMissingVariable[] = "EOF";

// The substitution's two messages (the second one is followed by the name and "]").
inline constexpr char kBracketsUnmatchedMessage[] = "公式中的[]不匹配.";
inline constexpr char kVariableNotFoundPrefix[] = "没有找到[";

struct VariableEntry {
  std::string name;
  std::string value;
};

// An ordered list of variables. Names need not be unique; a lookup takes the
// entry appended first.
class VariableList {
 public:
  using const_iterator = std::vector<VariableEntry>::const_iterator;

  void append(std::string name, std::string value) {
    entries_.push_back({std::move(name), std::move(value)});
  }
  void append(const VariableEntry& entry) { entries_.push_back(entry); }
  void clear() { entries_.clear(); }

  // The first entry whose name equals `name` byte for byte, or nullptr.
  const VariableEntry* find(std::string_view name) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const VariableEntry& operator[](std::size_t i) const { return entries_[i]; }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const std::vector<VariableEntry>& entries() const { return entries_; }

 private:
  std::vector<VariableEntry> entries_;
};

// The value of the first entry named `name`, or "EOF" when there is none (a
// value that is itself "EOF" cannot be told from a missing one).
std::string find_variable(const VariableList& list, std::string_view name);

// The same lookup, under the name the ticket modification window uses.
inline std::string find_modify_variable(const VariableList& list, std::string_view name) {
  return find_variable(list, name);
}

// The nine parameter slots of a ticket window, slot 1 first: (caption, box text).
// (No parameter is named "slots" here: Qt's headers make that word a macro.)
using ParameterSlots = std::array<std::pair<std::string, std::string>, 9>;

// A fresh list with one entry (caption, box text) per slot whose caption is
// not empty, in slot order.
VariableList build_variable_list(const ParameterSlots& slot_values);

// The same, for the ticket modification window's slots.
inline VariableList build_modify_variable_list(const ParameterSlots& slot_values) {
  return build_variable_list(slot_values);
}

// Shows one message to the clerk (an OK box without a title of its own).
using MessageCallback = std::function<void(const std::string&)>;

// Which "]" closes a name.
enum class ClosingBracket {
  first_in_text,      // the first "]" of the text not yet substituted
  first_after_opening // the first "]" after the "[" that was found
};

struct SubstitutionRules {
  // The missing-variable message is this prefix + the name + "]".
  std::string not_found_prefix = kVariableNotFoundPrefix;
  ClosingBracket closing = ClosingBracket::first_in_text;
};

// Replaces every bracketed name of `formula`, left to right, by its value
// from `list`; the value goes in as it is, without brackets. A value just
// inserted is never searched again, so a value that holds a bracketed name
// (even its own) stays as typed. On failure one message goes to
// `on_message` and the result is nullopt:
// - a "[" without a closing "]", or (first_in_text) a "]" before the first
//   "[": "公式中的[]不匹配.";
// - a name that is not in the list: prefix + name + "]".
std::optional<std::string> substitute_variables(std::string_view formula, const VariableList& list,
                                                const MessageCallback& on_message,
                                                const SubstitutionRules& rules = {});

// substitute_variables with the default rules; the empty text on failure
// (which callers cannot tell from an empty formula).
std::string substitute_parameter_names(std::string_view formula, const VariableList& list,
                                       const MessageCallback& on_message);
std::string substitute_edit_variables(std::string_view formula, const VariableList& list,
                                      const MessageCallback& on_message);

// The first bracketed product of an amount formula, from the first "[" to the
// "]" of the second name: [A]*[B]-[C] gives [A]*[B], 2*[A]*[B] gives [A]*[B],
// [A]+[B]*[C] gives the empty text. The caller removes the spaces first.
std::string extract_leading_product(std::string_view formula);

}  // namespace formulas
