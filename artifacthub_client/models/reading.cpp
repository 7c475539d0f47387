/*
 * Joins an inclusive range of integers with commas for error messages: 0 to 2 gives "0, 1, 2", and
 * first above last gives an empty string.
 */
#include "artifacthub_client/models/reading.hpp"

namespace artifacthub_client::models::detail {

std::string accepted_values(std::int64_t first, std::int64_t last) {
  std::string out;
  for (std::int64_t value = first; value <= last; ++value) {
    if (value != first) {
      out += ", ";
    }
    out += std::to_string(value);
  }
  return out;
}

} // namespace artifacthub_client::models::detail
