// Bench-only driver: reads a component list into the typed records, either from a file (for
// process-against-process timing) or through the client from a server (for peak memory).
//
//   component_list_driver FILE
//   component_list_driver --server BASE_URL PROJECT_UUID
//
// Prints the number of components; with --server also the peak resident size in kB.
#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/models/component.hpp"
#include "platform/http/client.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--server") == 0) {
      deptrack_client::apis::configuration::Configuration configuration;
      configuration.base_path = argv[2];
      configuration.client = std::make_shared<platform::http::Client>();
      auto components =
          deptrack_client::apis::component_api::get_all_components(configuration, argv[3]);
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("%zu components, peak %ld kB\n", components.size(), usage.ru_maxrss);
      return 0;
    }
    if (argc != 2) {
      std::fputs("usage: component_list_driver FILE | --server BASE_URL PROJECT_UUID\n", stderr);
      return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text(std::filesystem::file_size(argv[1]), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    auto components =
        deptrack_client::models::list_from_text<deptrack_client::models::Component>(text);
    std::printf("%zu\n", components.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
