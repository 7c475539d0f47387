// Bench-only driver: reads a component list file into the typed records, for timing whole
// processes against other readers. Prints the number of components.
//
//   deptrack_component_list_driver FILE
#include "deptrack_client/models/component.hpp"
#include "platform/heap/heap.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: deptrack_component_list_driver FILE\n", stderr);
    return 2;
  }
  // As the tool's main does.
  platform::heap::prepare_for_large_answers();
  try {
    // Mapped, not copied: the text is only read.
    int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
      std::perror(argv[1]);
      return 1;
    }
    auto size = static_cast<std::size_t>(st.st_size);
    void* map =
        size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED) {
      std::perror(argv[1]);
      return 1;
    }
    std::string_view text(static_cast<const char*>(map), size);
    auto components =
        deptrack_client::models::list_from_text<deptrack_client::models::Component>(text);
    std::printf("%zu\n", components.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
