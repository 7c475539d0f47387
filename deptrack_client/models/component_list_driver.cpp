// Bench-only driver: reads a component list file into the typed records, for timing whole
// processes against other readers. Prints the number of components.
//
//   deptrack_component_list_driver FILE
#include "deptrack_client/models/component.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: deptrack_component_list_driver FILE\n", stderr);
    return 2;
  }
  try {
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
