// Bench-only driver: reads a project's component list through the client, for measuring the
// peak memory of a whole call. Prints the number of components and the peak resident size.
//
//   deptrack_component_client_driver BASE_URL PROJECT_UUID
#include "deptrack_client/apis/component_api.hpp"
#include "platform/heap/heap.hpp"
#include "platform/http/client.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: deptrack_component_client_driver BASE_URL PROJECT_UUID\n", stderr);
    return 2;
  }
  // As the tool's main does.
  platform::heap::prepare_for_large_answers();
  try {
    deptrack_client::apis::configuration::Configuration configuration;
    configuration.base_path = argv[1];
    configuration.client = std::make_shared<platform::http::Client>();
    auto components =
        deptrack_client::apis::component_api::get_all_components(configuration, argv[2]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu components, peak %ld kB\n", components.size(), usage.ru_maxrss);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
