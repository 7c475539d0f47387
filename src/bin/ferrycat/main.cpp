#include "platform/heap/heap.hpp"
#include "src/app.hpp"

#include <span>

int main(int argc, char** argv) {
  // Answers of tens of megabytes are read in one piece: see the function.
  platform::heap::prepare_for_large_answers();
  return ferrycat::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
