// The rules of a shipping plan's form: its number, its date and its amount.
#pragma once

#include <QDate>

#include <optional>
#include <string>
#include <string_view>

namespace outbound {

// The number after the text maximum of the plans' numbers ("" when there is
// none): the last four characters read as a whole number (0 when they are
// none), plus 1, "000" in front, the last four characters, after "JH".
// "" gives JH0001, JH0009 JH0010, and JH9999 JH0000: numbers repeat after
// 9,999 plans.
std::string plan_number_after(std::string_view largest);

// A plan date as typed: year-month-day with "-" or "/" between (the same
// both times), a four-digit year from 1000, a real calendar date; blanks
// around it are ignored. nullopt for anything else ("100-1-1", "2024-2-30",
// "abc", "").
std::optional<QDate> parse_plan_date(std::string_view text);

// What the amount box gets when one factor box changes: the product of the
// two texts (each read as a number, 0 when it is none) with two decimals,
// when the other factor is beyond 1e-7; nullopt (the box keeps its text)
// otherwise.
std::optional<std::string> plan_amount_text(std::string_view changed, std::string_view other);

// An amount as stored: whole cents, half away from zero.
double stored_amount(double amount);

}  // namespace outbound
