#include "src/app.hpp"

#include <span>

int main(int argc, char** argv) {
  return ferrycat::run(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
