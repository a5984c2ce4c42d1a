// How a variety's entered parameters lay out on the purchase ticket: seven
// names switch on a fixed box of the window instead of taking a slot; every
// other parameter takes the first free slot, from slot 1 on, with its
// default value.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "formulas/tables.h"

namespace tickets {

// The fixed boxes, by the name that switches each on: 住址, 银行卡号,
// 联系电话, 姓名, 身份证号, 车型, 车牌号.
enum class FixedBox { address, card, phone, name, id_number, vehicle_type, plate };
inline constexpr std::size_t kFixedBoxCount = 7;

// The fixed box a parameter name switches on; nullopt for a name that takes
// a slot.
std::optional<FixedBox> fixed_box_of(std::string_view name);

struct VarietyLayout {
  std::vector<FixedBox> fixed_boxes;  // in the order of the parameters
  // Slot 1 first: the parameter each slot shows (its name the caption, its
  // default the box's text).
  std::vector<formulas::tables::ParameterDefault> slot_parameters;
  int overflow = 0;        // parameters left without a slot: one message each
  bool has_grade = false;  // one of the parameters is named 等级
};

// The layout of `parameters` in the order given, over `slot_count` slots. A
// slot whose parameter has an empty name stays free for the next one, as an
// empty caption leaves a slot.
VarietyLayout lay_out_parameters(const std::vector<formulas::tables::ParameterDefault>& parameters,
                                 std::size_t slot_count);

}  // namespace tickets
