/*
 * Maps each named category number to its enumerator's name, and every other number to an empty
 * view that the debug writer turns into the number itself.
 */
#include "artifacthub_client/models/package_category_id.hpp"

namespace artifacthub_client::models::package_category_id {

std::string_view name_of(PackageCategoryId value) {
  switch (value) {
  case PackageCategoryId::MachineLearning:
    return "MachineLearning";
  case PackageCategoryId::Database:
    return "Database";
  case PackageCategoryId::IntegrationAndDelivery:
    return "IntegrationAndDelivery";
  case PackageCategoryId::MonitoringAndLogging:
    return "MonitoringAndLogging";
  case PackageCategoryId::Networking:
    return "Networking";
  case PackageCategoryId::Security:
    return "Security";
  case PackageCategoryId::Storage:
    return "Storage";
  case PackageCategoryId::StreamingAndMessaging:
    return "StreamingAndMessaging";
  }
  // Reached for a value such as 9, which the enum can hold without an enumerator.
  return "";
}

} // namespace artifacthub_client::models::package_category_id
