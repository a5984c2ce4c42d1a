/*
 * Lets the user choose which report columns are totalled and rewrites the summary boxes to match.
 * Opening lists the columns and ticks those that already have a box; confirming replaces the boxes
 * and calls the refresh callback. Nothing in the report changes before confirming, so cancelling
 * needs no undo.
 */
#include "payments/windows/sum_columns_dialog.h"

namespace payments {

SumColumnsDialog::SumColumnsDialog(shell::Station& station, report::Report& report,
                                   std::function<void()> refresh_viewer, QWidget* parent)
    : shell::StationWindow(station, parent), report_(report), refresh_viewer_(std::move(refresh_viewer)) {
  setObjectName("SumColumnsDialog");
  setWindowTitle("选择要进行求和统计的列");
  set_design_size(kDesignWidth, kDesignHeight);
  place_controls({
      {选择列表框1, "选择列表框1", "", 0, 8, 192, 320},
      {按钮_确定, "按钮_确定", "确定", 200, 8, 70, 30},
      {按钮_取消, "按钮_取消", "取消", 200, 46, 70, 30},
  });
  connect(按钮_确定, &QPushButton::clicked, this, [this] { apply_sum_columns(); });
  connect(按钮_取消, &QPushButton::clicked, this, [this] { reject(); });
  list_sum_columns();
}

// Null when the detail has no group; the list then opens without ticks and confirming changes no
// totals.
report::Band* SumColumnsDialog::totals_band() {
  report::Group* group = report_.detail().group(0);
  return group ? &group->footer : nullptr;
}

void SumColumnsDialog::list_sum_columns() {
  const auto& columns = report_.detail().columns;
  // The item value is the column's position counted from 1: the third column gets 3 and is found
  // again as columns[2] on confirming.
  for (std::size_t k = 0; k < columns.size(); ++k)
    选择列表框1->add_item(columns[k].name, static_cast<long long>(k + 1));
  report::Band* band = totals_band();
  if (!band) return;
  for (const auto& control : band->controls()) {
    if (control->kind != report::ControlKind::SummaryBox) continue;
    const int item = 选择列表框1->find_item(control->sum_column);
    if (item >= 0) 选择列表框1->set_ticked(item, true);
  }
}

void SumColumnsDialog::apply_sum_columns() {
  if (report::Band* band = totals_band()) {
    // Runs backwards because a removal shifts later controls down: with boxes at 1 and 2, a
    // forward loop would remove 1 and then miss the other, now at 1.
    for (int i = band->control_count() - 1; i >= 0; --i)
      if (band->control_at(i)->kind == report::ControlKind::SummaryBox) band->remove_control(i);
    auto& columns = report_.detail().columns;
    for (int item : 选择列表框1->ticked_indexes()) {
      const long long position = 选择列表框1->item_value(item);
      // A ticked column is also made visible; unticking one does not hide it again.
      if (position >= 1 && position <= static_cast<long long>(columns.size()))
        columns[static_cast<std::size_t>(position - 1)].visible = true;
      const std::string name = 选择列表框1->item_text(item);
      band->add_summary_box(name, name).text_align = kTotalAlignment;
    }
  }
  if (refresh_viewer_) refresh_viewer_();
  accept();
}

}  // namespace payments
