// The rules of an outbound ticket's form: its number, the whole kilograms
// of its weights, the texts of its price and amount, and the templates it
// prints with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/query.h"

namespace outbound {

// The number after the text maximum of the tickets' numbers ("" when there
// is none): the last five characters read as a whole number (0 when they
// are none), plus 1, "0000" in front, the last five characters, after "CK".
// "" gives CK00001, CK00041 CK00042, CK09999 CK10000, and CK99999 CK00000:
// numbers repeat after 99,999 tickets (the ids keep the rows apart).
std::string ticket_number_after(std::string_view largest);

// A ticket number as typed in the modification window: "CK" is put in front
// unless the text starts with "ck" in any case ("12" gives CK12, "ck00012"
// stays as it is).
std::string with_ticket_prefix(std::string_view typed);

// Whole kilograms: the value cut toward zero (held to the range of long
// long).
long long whole_kilograms(double kilograms);

// The net weight a form shows: whole kilograms of the gross text minus whole
// kilograms of the tare text, each text read as a number (0 when it is
// none), as text ("12345.9" and "2000.5" give "10345").
std::string net_weight_text(std::string_view gross, std::string_view tare);

// The amount a form shows: price x quantity, each read as a number (0 when
// it is none), with two decimals ("%1.2f").
std::string amount_text(std::string_view price, std::string_view quantity);

// A unit price as the forms show it: four decimals ("%1.4f").
std::string price_text(double price);

// An amount as stored: whole cents, half away from zero.
double stored_ticket_amount(double amount);

// ---- templates -----------------------------------------------------------------

// The settings file of the ticket folder 票据 and where it keeps the chosen
// outbound template's file name.
inline constexpr const char* kTemplateConfigFile = "票据/config.ini";
inline constexpr const char* kTemplateSection = "当前出库单";
inline constexpr const char* kTemplateKey = "file";

// A file name the station takes as an outbound ticket template: a plain
// file name (nothing that leads out of its folder) of the form 出库单*.grf,
// ".grf" in any case.
bool is_outbound_template_name(std::string_view name);

// The outbound templates in the folder, by name (byte order); empty when the
// folder is missing.
std::vector<std::string> outbound_template_names(const std::string& folder);

// The print's detail query: every column of the tickets of that number, by
// id; the number is bound.
db::Query outbound_ticket_report_query(const std::string& ticket_no);

}  // namespace outbound
