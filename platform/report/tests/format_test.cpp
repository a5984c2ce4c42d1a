// Value formats and font names.
#include "platform/report/data_source.h"
#include "platform/report/detail/document.h"
#include "platform/report/tests/support.h"
#include "platform/report/value.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

using namespace report_test;
using report::format_value;

// An empty format asks for the default text of the value's type.
struct FormatCase {
  report::Value value;
  std::string format;
  std::string expected;
};

class ValueFormat : public ::testing::TestWithParam<FormatCase> {};

// The format is repeated in the failure message because gtest names these cases only by their
// index in the list.
TEST_P(ValueFormat, GivesTheText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format_value(c.value, c.format), c.expected) << "format \"" << c.format << "\"";
}

// Rounding must work on the decimal digits: as a double 2.675 lies just below 2.675, so rounding
// the binary value would give 2.67. A negative that rounds to zero loses its sign, and a prefix
// such as ￥ stands after the minus. "#" drops a zero digit, so 0 under "#,###" is empty, and a
// format with no digit place ("件") leaves the number in its default form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ValueFormat,
    ::testing::Values(FormatCase{N(1234.5), "", "1234.5"}, FormatCase{N(1234.5), "0.00", "1234.50"},
                      FormatCase{N(1234567.891), "#,##0.00", "1,234,567.89"}, FormatCase{N(999.995), "#,##0.00", "1,000.00"},
                      FormatCase{N(2.675), "0.00", "2.68"},  // half away from zero on the decimal form
                      FormatCase{N(-2.675), "0.00", "-2.68"}, FormatCase{N(-0.001), "0.00", "0.00"},
                      FormatCase{N(0.5), "0", "1"}, FormatCase{N(12.3), "0.##", "12.3"}, FormatCase{N(12), "0.##", "12"},
                      FormatCase{N(0), "#,###", ""}, FormatCase{N(0.25), "#.00", ".25"},
                      FormatCase{N(1234.5), "￥#,##0.00元", "￥1,234.50元"}, FormatCase{N(-50), "￥0.00", "-￥50.00"},
                      FormatCase{I(1500), "#,##0", "1,500"}, FormatCase{I(7), "000", "007"},
                      FormatCase{N(1e15), "#,##0", "1,000,000,000,000,000"}, FormatCase{N(3.5), "件", "3.5"}));

// Each %d takes the next part in the order year, month, day, hour, minute, and parts left over are
// dropped. The default text shows a time only when the value has one. Text that reads as a date is
// formatted like a date.
INSTANTIATE_TEST_SUITE_P(
    Dates, ValueFormat,
    ::testing::Values(FormatCase{D(2024, 3, 5), "", "2024年3月5日"}, FormatCase{D(2024, 3, 5, 8, 7, 9), "", "2024年3月5日 8:07:09"},
                      FormatCase{D(2024, 3, 5, 8, 7, 9), "%d年%d月%d日", "2024年3月5日"},
                      FormatCase{D(2024, 3, 5, 8, 7, 9), "%d-%02d-%02d %02d:%02d", "2024-03-05 08:07"},
                      FormatCase{D(2024, 3, 5), "yyyy-MM-dd", "2024-03-05"}, FormatCase{D(2024, 3, 5), "100%% %d", "100% 2024"},
                      FormatCase{D(2024, 3, 5), "%s%n%d", "%s%n2024"},  // nothing but %d is a placeholder
                      FormatCase{T("2024-03-05 08:07:09"), "%d年%d月%d日", "2024年3月5日"}));

// For a boolean, the format holds the true text, a bar, then the false text. Numeric text obeys a
// number format, other text passes unchanged, and null is empty even under "0.00".
INSTANTIATE_TEST_SUITE_P(
    BooleansTextsNulls, ValueFormat,
    ::testing::Values(FormatCase{B(true), "", "是"}, FormatCase{B(false), "", "否"}, FormatCase{B(true), "√|", "√"},
                      FormatCase{B(false), "√|", ""}, FormatCase{B(true), "有", "有"}, FormatCase{T("14.5"), "0.00", "14.50"},
                      FormatCase{T("张三"), "0.00", "张三"}, FormatCase{T("张三"), "", "张三"}, FormatCase{Value(), "0.00", ""},
                      FormatCase{Value(), "", ""}));

// Unknown and empty names must also resolve to an installed family, so a template with a strange
// font still gets one.
TEST(FontNames, MapToInstalledFamilies) {
  const QStringList installed = QFontDatabase::families();
  for (const char* name : {"宋体", "黑体", "楷体_GB2312", "Arial", "Times New Roman", "Courier New", "NoSuchFont", ""}) {
    const QString family = report::font_family(name);
    EXPECT_TRUE(installed.contains(family)) << name << " -> " << family.toStdString();
  }
  // Chinese names must land on a family that has Chinese glyphs.
  const QString song = report::font_family("宋体");
  EXPECT_TRUE(QFontDatabase::writingSystems(song).contains(QFontDatabase::SimplifiedChinese)) << song.toStdString();
  EXPECT_EQ(report::font_family("Arial"), "DejaVu Sans");
}

}  // namespace
