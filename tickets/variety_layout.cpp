/*
 * Sorts a variety's parameters in one pass: fixed_box_of tells by exact name whether a parameter
 * switches on a window box, and lay_out_parameters gives the others a slot or counts them as
 * overflow.
 */
#include "tickets/variety_layout.h"

#include <utility>

namespace tickets {

std::optional<FixedBox> fixed_box_of(std::string_view name) {
  static constexpr std::pair<std::string_view, FixedBox> kFixed[] = {
      {"住址", FixedBox::address},      {"银行卡号", FixedBox::card},         {"联系电话", FixedBox::phone},
      {"姓名", FixedBox::name},         {"身份证号", FixedBox::id_number},    {"车型", FixedBox::vehicle_type},
      {"车牌号", FixedBox::plate}};
  for (const auto& [fixed_name, box] : kFixed) {
    if (name == fixed_name) return box;
  }
  return std::nullopt;
}

VarietyLayout lay_out_parameters(const std::vector<formulas::tables::ParameterDefault>& parameters,
                                 std::size_t slot_count) {
  VarietyLayout layout;
  for (const formulas::tables::ParameterDefault& p : parameters) {
    // Tested before the parameter is placed, so 等级 counts even when it ends up among the overflow.
    layout.has_grade = layout.has_grade || p.name == "等级";
    if (const std::optional<FixedBox> box = fixed_box_of(p.name)) {
      layout.fixed_boxes.push_back(*box);
      continue;
    }
    // The last slot taken is still free while its caption is empty.
    if (!layout.slot_parameters.empty() && layout.slot_parameters.back().name.empty()) {
      // With two slots and the names A, "", B, the empty name takes slot 2 and B then replaces it,
      // so overflow stays 0.
      layout.slot_parameters.back() = p;
    } else if (layout.slot_parameters.size() < slot_count) {
      layout.slot_parameters.push_back(p);
    } else {
      ++layout.overflow;
    }
  }
  return layout;
}

}  // namespace tickets
