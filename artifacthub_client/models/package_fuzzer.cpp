#include "artifacthub_client/apis/packages_api.hpp"
#include "artifacthub_client/models/helm_package.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The package answer reader and the error-body reader on the same input; what reads must also
// give its debug form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto package =
        artifacthub_client::models::from_text<artifacthub_client::models::HelmPackage>(text);
    (void)platform::debug::to_string(package);
  } catch (const platform::json::Error&) {
  }
  const auto entity =
      artifacthub_client::apis::packages_api::GetHelmPackageDetailsError::deserialize(text);
  (void)platform::debug::to_string(entity);
  return 0;
}
