#include "icinga2_client/json_readers.hpp"

namespace icinga2_client::json_readers {

time::DateTime timestamp_from_seconds(double seconds) {
  return time::DateTime::from_unix_seconds_f(seconds);
}

double seconds_of(const time::DateTime& value) {
  return static_cast<double>(value.unix_seconds()) + static_cast<double>(value.nanosecond()) / 1e9;
}

} // namespace icinga2_client::json_readers
