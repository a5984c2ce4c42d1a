/*
 * Checks how a variety's parameters are spread over a ticket form: a name with a fixed box
 * switches that box on, the others fill the numbered slots in order, and what finds no slot is
 * only counted. The helpers build parameters from bare names and reduce a layout to its slot
 * names, so each test compares short lists.
 */
#include "tickets/variety_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using formulas::tables::ParameterDefault;
using tickets::FixedBox;

// Each default value is "d" plus the name, so a default that ends up beside the wrong parameter
// can be seen.
std::vector<ParameterDefault> parameters(const std::vector<std::string>& names) {
  std::vector<ParameterDefault> out;
  for (const std::string& name : names) out.push_back({name, "d" + name, ""});
  return out;
}

std::vector<std::string> slot_names(const tickets::VarietyLayout& layout) {
  std::vector<std::string> names;
  for (const ParameterDefault& p : layout.slot_parameters) names.push_back(p.name);
  return names;
}

TEST(VarietyLayout, SevenNamesSwitchOnTheirBoxAndTheOthersTakeTheSlotsInOrder) {
  const tickets::VarietyLayout layout = tickets::lay_out_parameters(
      parameters({"水分", "住址", "等级", "银行卡号", "联系电话", "杂质", "姓名", "身份证号", "车型", "车牌号"}), 9);
  EXPECT_EQ(layout.fixed_boxes, (std::vector<FixedBox>{FixedBox::address, FixedBox::card, FixedBox::phone,
                                                       FixedBox::name, FixedBox::id_number, FixedBox::vehicle_type,
                                                       FixedBox::plate}));
  EXPECT_EQ(slot_names(layout), (std::vector<std::string>{"水分", "等级", "杂质"}));
  // Slot 1, though 等级 came third in the input: the default must move along with its name.
  EXPECT_EQ(layout.slot_parameters[1].default_value, "d等级");
  EXPECT_EQ(layout.overflow, 0);
  EXPECT_TRUE(layout.has_grade);
}

TEST(VarietyLayout, ParametersBeyondTheLastSlotOverflowOneByOne) {
  // Twelve names: 姓名 goes to its box, nine of the other eleven fill the slots, two overflow.
  const tickets::VarietyLayout layout = tickets::lay_out_parameters(
      parameters({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "姓名", "k"}), 9);
  EXPECT_EQ(slot_names(layout), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  EXPECT_EQ(layout.overflow, 2);
  EXPECT_EQ(layout.fixed_boxes, (std::vector<FixedBox>{FixedBox::name})) << "a fixed name needs no slot";
  EXPECT_FALSE(layout.has_grade);
}

TEST(VarietyLayout, AnEmptyNameLeavesItsSlotFreeAndNothingLaysOutNothing) {
  // The empty name's slot is taken over by the next parameter, so b lands in slot 1. When nothing
  // follows, as in the next check, the empty name stays in the list.
  EXPECT_EQ(slot_names(tickets::lay_out_parameters(parameters({"a", "", "b"}), 9)),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(slot_names(tickets::lay_out_parameters(parameters({"a", ""}), 9)), (std::vector<std::string>{"a", ""}));
  const tickets::VarietyLayout none = tickets::lay_out_parameters({}, 9);
  EXPECT_TRUE(none.slot_parameters.empty());
  EXPECT_TRUE(none.fixed_boxes.empty());
  EXPECT_EQ(none.overflow, 0);
  // Names are matched exactly: 车种 and 电话 are parameters of their own.
  EXPECT_FALSE(tickets::fixed_box_of("车种"));
  EXPECT_FALSE(tickets::fixed_box_of("电话"));
  EXPECT_EQ(tickets::fixed_box_of("车型"), FixedBox::vehicle_type);
}

}  // namespace
