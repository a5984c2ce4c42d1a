// The station build as its entry assembles it: every item of the menu has
// at most one entry, and exactly the items whose windows exist have one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "apps/station/subsystems.h"
#include "shell/windows/program.h"
#include "shell/windows/system_settings_window.h"

namespace {

using Item = std::pair<std::string, std::string>;

TEST(StationAssembly, EveryMenuItemWithAWindowHasExactlyOneEntry) {
  shell::Program program;
  // Each registration adds its items once; a second entry would throw.
  ASSERT_NO_THROW(station_program::register_every_subsystem(program));

  const std::set<Item> wired = {
      {"收购入库", "入库检斤"},
      {"收购入库", "修改删除"},
      {"收购入库", "票据查询"},
      {"收购入库", "收购报表"},
      {"收购入库", "付款记账"},
      {"销售出库", "往来客户"},
      {"销售出库", "出库计划"},
      {"销售出库", "运输单位"},
      {"销售出库", "出库检斤"},
      {"销售出库", "修改删除"},
      {"销售出库", "出库查询"},
      {"销售出库", "出库报表"},
      {"系统设置", "参数设置"},
      {"系统设置", "出库设置"},
      {"系统设置", "数据维护"},
      {"系统设置", "帮助"},
      {"系统设置", "关于"},
  };
  for (const shell::MenuGroup& group : shell::menu_layout()) {
    for (const std::string& item : group.items) {
      if (item.empty()) continue;
      const bool has_entry = program.menu.find(group.caption, item) != nullptr;
      EXPECT_EQ(has_entry, wired.count({group.caption, item}) == 1) << group.caption << " / " << item;
    }
  }
  const auto entries = program.menu.items();
  EXPECT_EQ(std::set<Item>(entries.begin(), entries.end()), wired);

  EXPECT_EQ(program.settings_pages.count(shell::SystemSettingsWindow::kScalePage), 1u);
  EXPECT_EQ(program.settings_pages.count(shell::SystemSettingsWindow::kParameterNamesPage), 1u);
  EXPECT_EQ(program.settings_pages.count(shell::SystemSettingsWindow::kVarietiesPage), 1u);
}

}  // namespace
