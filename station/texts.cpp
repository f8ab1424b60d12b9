/*
 * Gives the station code its number and moment texts by handing each value to the shared text
 * formatting.
 */
#include "station/texts.h"

#include "station/station.h"
#include "text/number.h"
#include "text/time.h"

namespace station {
namespace detail {

std::string number_text(double value) {
  return text::shortest_decimal(value);
}
std::string number_text(float value) {
  return text::shortest_decimal(value);
}
// An integer is exact in decimal, so std::to_string writes every digit.
std::string number_text(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace detail

std::string utc_text(const DT::date& t) {
  return text::utc_text(t);
}

}  // namespace station
