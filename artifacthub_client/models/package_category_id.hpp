#pragma once

#include "artifacthub_client/models/reading.hpp"
#include "platform/debug/debug.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace artifacthub_client::models::package_category_id {

// The category of a package, written as its number. 1 to 8 have names here; the service adds
// categories (9 to 11 so far) and assigns them by itself, so any other number is kept as it is.
enum class PackageCategoryId : std::int64_t {
  MachineLearning = 1,
  Database = 2,
  IntegrationAndDelivery = 3,
  MonitoringAndLogging = 4,
  Networking = 5,
  Security = 6,
  Storage = 7,
  StreamingAndMessaging = 8,
};

// The declared name, such as "StreamingAndMessaging"; empty for a number without one.
std::string_view name_of(PackageCategoryId value);

} // namespace artifacthub_client::models::package_category_id

namespace artifacthub_client::models {
using package_category_id::PackageCategoryId;
} // namespace artifacthub_client::models

template <>
struct platform::json::Codec<artifacthub_client::models::PackageCategoryId>
    : artifacthub_client::models::detail::OpenIntegerEnumCodec<
          artifacthub_client::models::PackageCategoryId> {};

// `StreamingAndMessaging`; a number without a name as the number, `11`.
template <> struct platform::debug::Debug<artifacthub_client::models::PackageCategoryId> {
  static void write(Writer& w, artifacthub_client::models::PackageCategoryId value) {
    const std::string_view name = artifacthub_client::models::package_category_id::name_of(value);
    if (name.empty()) {
      w.raw(std::to_string(static_cast<std::int64_t>(value)));
    } else {
      w.raw(name);
    }
  }
};
