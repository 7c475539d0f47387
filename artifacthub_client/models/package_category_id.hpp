#pragma once

#include "artifacthub_client/models/reading.hpp"
#include "platform/debug/debug.hpp"

#include <cstdint>
#include <string_view>

namespace artifacthub_client::models::package_category_id {

// The category of a package, written as its number 1 to 8 (there is no 0).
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

// The declared name, such as "StreamingAndMessaging".
std::string_view name_of(PackageCategoryId value);

} // namespace artifacthub_client::models::package_category_id

namespace artifacthub_client::models {
using package_category_id::PackageCategoryId;
} // namespace artifacthub_client::models

template <>
struct platform::json::Codec<artifacthub_client::models::PackageCategoryId>
    : artifacthub_client::models::detail::IntegerEnumCodec<
          artifacthub_client::models::PackageCategoryId, 1, 8> {};

template <> struct platform::debug::Debug<artifacthub_client::models::PackageCategoryId> {
  static void write(Writer& w, artifacthub_client::models::PackageCategoryId value) {
    w.raw(artifacthub_client::models::package_category_id::name_of(value));
  }
};
